// Unpacking the payload: our unpacking step and the whole unpack-and-place step,
// against a plain loop over the same minizip calls, on the same archive in the same
// prefix, and against native Info-ZIP unzip (measured beforehand by native_unzip.sh).
// A second test takes the work apart: where the time of an unpacking goes. Prints one
// line per measurement; the bench command gathers them.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <fstream>
#include <vector>

#include "foundation/files.h"
#include "foundation/unique_handle.h"
#include "installer/payload_archive.h"
#include "installer/payload_placement.h"
#include "libdeflate.h"
#include "support/test_support.h"
#include "unzip.h"  // before iowin32.h, which needs zlib's declarations
#include "iowin32.h"
#include "zlib.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::ScratchFolder;

constexpr int kRuns = 5;
// The targets: our unpacking no slower than native Info-ZIP unzip on the same archive,
// and unpacking and placing, less the prescribed waits, at most 1.2 times the plain loop.
constexpr double kOursOverNativeBound = 1.0;
constexpr double kPlacedOverLoopBound = 1.2;
// The waits that unpacking and placing prescribe on a new installation: 300 ms on
// each side of the unpacking, 100 after emptying the web folder (the payload has its
// index page), 300 after each tree copy, 200 before the batch, 100 before each of
// the two service starts, 300 before the staging folder goes, and the batch's own
// 100 and 200 around its run.
constexpr double kPrescribedWaitsSeconds = 0.3 + 0.3 + 0.1 + 0.3 + 0.3 + 0.2 + 0.1 + 0.1 + 0.3 + 0.1 + 0.2;


std::string Payload() { return testing_support::Fixture("bench_payload.zip"); }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The line the bench command gathers: median and spread of one measurement.
void PrintFigure(const char* key, const std::vector<double>& seconds) {
    const auto [least, most] = std::minmax_element(seconds.begin(), seconds.end());
    std::printf("BENCH %s median=%.2f min=%.2f max=%.2f\n", key, Median(seconds), *least, *most);
}

SIZE_T PeakPrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakPagefileUsage;
}

// Open, next member, read, write; the folders exist beforehand.
void PlainLoop(const std::string& archive, const std::string& base) {
    zlib_filefunc64_def io{};
    fill_win32_filefunc64A(&io);
    unzFile zip = unzOpen2_64(archive.c_str(), &io);
    ASSERT_NE(zip, nullptr);
    std::vector<char> buffer(256 * 1024);
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        std::string path = base + name;
        std::replace(path.begin(), path.end(), '/', '\\');
        if (path.back() == '\\') continue;
        unzOpenCurrentFile(zip);
        UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        int read;
        while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
            DWORD written;
            ::WriteFile(file.get(), buffer.data(), static_cast<DWORD>(read), &written, nullptr);
        }
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
}

void MakeFolders(const std::string& base) {
    for (const char* folder : {"http\\static", "config", "data"}) CreateFolderPath(base + folder);
    char sub[64];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(sub, sizeof sub, "http\\static\\%02d", i);
        CreateFolderPath(base + sub);
    }
}

TEST(UnpackBench, PayloadUnpackingAgainstAPlainLoop) {
    ASSERT_TRUE(testing_support::FileExists(Payload()));
    std::vector<double> plain, ours, placed;
    std::size_t workers = 0;
    SIZE_T ourPeak = 0, placedPeak = 0;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExA(Payload().c_str(), GetFileExInfoStandard, &data);
    const double payloadBytes = static_cast<double>(data.nFileSizeLow) + 4294967296.0 * data.nFileSizeHigh;
    // Built with the payload as its "ZIP" 130 resource, as the installer is.
    UniqueModule module(::LoadLibraryExA((testing_support::TestProgramFolder() + "bench_carrier.exe").c_str(),
                                          nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module);

    for (int run = 0; run < kRuns; ++run) {
        {
            ScratchFolder dir;
            MakeFolders(dir.Path());
            const auto start = Clock::now();
            PlainLoop(Payload(), dir.Path());
            plain.push_back(Seconds(Clock::now() - start));
        }
        {
            ScratchFolder dir;
            const auto start = Clock::now();
            const UnpackResult result = UnpackArchive(Payload(), dir.Path());
            ours.push_back(Seconds(Clock::now() - start));
            ourPeak = PeakPrivateBytes();
            ASSERT_EQ(result.filesWritten, 3009u);
            workers = result.workersUsed;
        }
        {
            ScratchFolder dir;
            PlacementRequest request;
            request.installDir = dir.Path();
            request.unattended = true;
            request.updateLog = dir / "update.log";
            request.payloadModule = module.get();
            const auto start = Clock::now();
            EXPECT_EQ(UnpackAndPlacePayload(request), PlacementResult::Placed);
            placed.push_back(Seconds(Clock::now() - start));
            placedPeak = PeakPrivateBytes();
        }
    }
    const double plainMedian = Median(plain), ourMedian = Median(ours), placedMedian = Median(placed);
    std::printf("unpack bench: payload %.1f MB; plain minizip loop %.2f s; our unpacking %.2f s (%.2fx); "
                "unpack and place %.2f s (%.2fx of the loop plus %.1f s of prescribed waits)\n",
                payloadBytes / 1048576.0, plainMedian, ourMedian, ourMedian / plainMedian, placedMedian,
                (placedMedian - kPrescribedWaitsSeconds) / plainMedian, kPrescribedWaitsSeconds);
    std::printf("unpack bench: peak private memory of the process %.1f MB after unpacking, %.1f MB after placing "
                "(payload %.1f MB + 64 MB allowed)\n",
                ourPeak / 1048576.0, placedPeak / 1048576.0, payloadBytes / 1048576.0);
    PrintFigure("unpack_loop_s", plain);
    PrintFigure("unpack_ours_s", ours);
    std::printf("BENCH unpack_threads workers=%zu\n", workers);
    PrintFigure("unpack_place_s", placed);
    std::vector<double> placedNet;
    for (double seconds : placed) placedNet.push_back(seconds - kPrescribedWaitsSeconds);
    PrintFigure("unpack_place_net_s", placedNet);
    EXPECT_LE(static_cast<double>(placedPeak), payloadBytes + 64.0 * 1048576.0);
    // Native unzip's median, written by native_unzip.sh, which runs first.
    double nativeMedian = 0;
    std::ifstream(testing_support::Fixture("native_unzip_s.txt")) >> nativeMedian;
    ASSERT_GT(nativeMedian, 0) << "no figure of native unzip in " << testing_support::Fixture("native_unzip_s.txt");
    EXPECT_LE(ourMedian / nativeMedian, kOursOverNativeBound)
        << "ours " << ourMedian << " s, native unzip " << nativeMedian << " s";
    EXPECT_LE((placedMedian - kPrescribedWaitsSeconds) / plainMedian, kPlacedOverLoopBound);
}

// Where the time of an unpacking goes, each part of the work alone over every member
// of the payload: reading the directory with the names, inflating with zlib (with its
// CRC, as minizip reads), zlib's CRC alone, libdeflate's inflation from memory and its
// CRC, making and closing the files empty (with the recorded time), and making,
// writing and closing them. One pass each.
TEST(UnpackBench, WhereTheTimeGoes) {
    ASSERT_TRUE(testing_support::FileExists(Payload()));
    zlib_filefunc64_def io{};
    fill_win32_filefunc64A(&io);
    unzFile zip = unzOpen2_64(Payload().c_str(), &io);
    ASSERT_NE(zip, nullptr);
    struct Entry {
        std::string name;
        unz_file_info64 info;
        unz64_file_pos position;
    };
    std::vector<Entry> entries;
    auto start = Clock::now();
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        Entry entry{};
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &entry.info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        unzGetFilePos64(zip, &entry.position);
        entry.name = name;
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        if (entry.name.back() != '\\') entries.push_back(entry);
    }
    const double directory = Seconds(Clock::now() - start);

    // The whole archive in memory, for libdeflate.
    std::string archive = testing_support::ReadFileText(Payload());
    std::vector<std::string> contents(entries.size());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans(entries.size());  // deflated data in the archive
    double zlibInflate = 0, zlibCrc = 0, deflateInflate = 0, deflateCrc = 0;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    std::vector<char> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        unzGoToFilePos64(zip, &entry.position);
        std::string& bytes = contents[i];
        bytes.resize(entry.info.uncompressed_size);
        start = Clock::now();
        unzOpenCurrentFile(zip);
        unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        unzCloseCurrentFile(zip);
        zlibInflate += Seconds(Clock::now() - start);
        start = Clock::now();
        const uLong zcrc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        zlibCrc += Seconds(Clock::now() - start);
        start = Clock::now();
        const std::uint32_t dcrc = libdeflate_crc32(0, bytes.data(), bytes.size());
        deflateCrc += Seconds(Clock::now() - start);
        EXPECT_EQ(zcrc, dcrc);
        int method = 0, level = 0;
        unzOpenCurrentFile2(zip, &method, &level, 1);
        const std::uint64_t at = unzGetCurrentFileZStreamPos64(zip);
        unzCloseCurrentFile(zip);
        if (method != Z_DEFLATED) continue;
        out.resize(bytes.size());
        start = Clock::now();
        const auto status = libdeflate_deflate_decompress(decompressor, archive.data() + at,
                                                          entry.info.compressed_size, out.data(), out.size(), nullptr);
        deflateInflate += Seconds(Clock::now() - start);
        EXPECT_EQ(status, LIBDEFLATE_SUCCESS) << entry.name;
    }
    libdeflate_free_decompressor(decompressor);
    unzClose(zip);

    auto makeFiles = [&](bool withBytes) {
        ScratchFolder dir;
        MakeFolders(dir.Path());
        const auto begin = Clock::now();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            UniqueFile file(::CreateFileA((dir.Path() + entries[i].name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (withBytes) {
                DWORD written = 0;
                ::WriteFile(file.get(), contents[i].data(), static_cast<DWORD>(contents[i].size()), &written, nullptr);
            }
            FILETIME time{};
            ::DosDateTimeToFileTime(HIWORD(entries[i].info.dosDate), LOWORD(entries[i].info.dosDate), &time);
            ::SetFileTime(file.get(), nullptr, nullptr, &time);
        }
        return Seconds(Clock::now() - begin);
    };
    const double createClose = makeFiles(false);
    const double createWriteClose = makeFiles(true);
    std::printf("unpack bench, where the time goes over %zu files: directory %.2f s; zlib inflate with CRC %.2f s "
                "(its CRC alone %.2f s); libdeflate inflate %.2f s, its CRC %.2f s; files made and closed empty "
                "%.2f s; made, written and closed %.2f s\n",
                entries.size(), directory, zlibInflate, zlibCrc, deflateInflate, deflateCrc, createClose,
                createWriteClose);
    std::printf("BENCH unpack_profile directory_s=%.2f zlib_inflate_s=%.2f zlib_crc_s=%.2f libdeflate_inflate_s=%.2f "
                "libdeflate_crc_s=%.2f files_empty_s=%.2f files_written_s=%.2f\n",
                directory, zlibInflate, zlibCrc, deflateInflate, deflateCrc, createClose, createWriteClose);
}

}  // namespace
