// Nothing damaged is installed: members that do not come out of the archive whole are
// removed and treated as missing, unsafe and duplicate names are refused, and a
// program that cannot be replaced leaves the old one in place. The archives are made
// by Python's zipfile and Info-ZIP's zip (make_hostile_archives.py).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/local_address.h"
#include "installer/payload_archive.h"
#include "installer/payload_placement.h"
#include "payload_carrier.h"
#include "support/test_support.h"

namespace {

using payload_testing::FileHolder;
using payload_testing::PayloadCarrier;
using testing_support::FileExists;
using testing_support::Fixture;
using testing_support::FolderExists;
using testing_support::ReadFileText;
using testing_support::ScratchFolder;
using testing_support::WriteFileBytes;

std::string Hostile(const std::string& name) { return Fixture("hostile\\" + name); }

std::string Repeat(const std::string& part, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) whole += part;
    return whole;
}
const std::string kGood = Repeat("intact member\r\n", 40);

struct MemberFault {
    const char* archive;
    std::set<std::string> reasons;  // what the rejection may say
};

class DamagedMember : public ::testing::TestWithParam<MemberFault> {};

TEST_P(DamagedMember, IsRemovedAndNamedWhileTheIntactOneStays) {
    ScratchFolder dir;
    const UnpackResult result = UnpackArchive(Hostile(GetParam().archive), dir.Path());
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(ReadFileText(dir / "good.txt"), kGood);
    EXPECT_FALSE(FileExists(dir / "bad.bin")) << "nothing of the damaged member stays";
    EXPECT_EQ(result.filesWritten, 1u);
    ASSERT_EQ(result.rejected.size(), 1u);
    EXPECT_EQ(result.rejected[0].name, "bad.bin");
    EXPECT_EQ(GetParam().reasons.count(result.rejected[0].reason), 1u) << result.rejected[0].reason;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedMember,
    ::testing::Values(MemberFault{"member_stored_crc.zip", {ToGbk(L"校验失败")}},
                      MemberFault{"member_deflated_crc.zip", {ToGbk(L"校验失败"), ToGbk(L"数据损坏")}},
                      MemberFault{"member_truncated.zip", {ToGbk(L"数据损坏"), ToGbk(L"数据不完整")}},
                      MemberFault{"member_encrypted.zip", {ToGbk(L"已加密")}},
                      MemberFault{"member_encrypted_stored.zip", {ToGbk(L"已加密")}},
                      MemberFault{"member_longer_than_declared.zip", {ToGbk(L"校验失败"), ToGbk(L"超出声明大小")}},
                      MemberFault{"member_shorter_than_declared.zip", {ToGbk(L"数据不完整")}},
                      MemberFault{"member_method12.zip", {ToGbk(L"压缩方式不支持")}}),
    [](const ::testing::TestParamInfo<MemberFault>& info) {
        std::string name = info.param.archive;
        name = name.substr(7, name.size() - 11);  // between "member_" and ".zip"
        for (char& c : name)
            if (c == '_') c = 'X';
        return name;
    });

TEST(UnpackArchive, MemberNeverGrowsPastItsDeclaredSize) {
    // Declared size and CRC describe the first half of what the data inflates to: the
    // member is intact as declared, and no byte beyond the declared size is written.
    ScratchFolder dir;
    const UnpackResult result = UnpackArchive(Hostile("member_longer_than_declared_same_crc.zip"), dir.Path());
    ASSERT_TRUE(result.opened);
    EXPECT_TRUE(result.rejected.empty());
    std::string half;
    for (int i = 0; i < 32; ++i)
        for (int b = 0; b < 256; ++b) half += static_cast<char>(b);
    EXPECT_EQ(ReadFileText(dir / "bad.bin"), half);
}

TEST(IsUnsafeMemberPath, DevicesStreamsAndLookAlikes) {
    struct Case {
        const char* path;
        bool unsafe;
    } cases[] = {
        {"ormvex.exe", false},      {"http\\index.html", false}, {"conx.txt", false}, {"com10.txt", false},
        {"console.log", false},     {"lpt.txt", false},          {"CON", true},       {"con", true},
        {"nul.txt", true},          {"Aux.Log", true},           {"COM1", true},      {"lpt9.dat", true},
        {"prn .txt", true},         {"http\\con\\a.html", true}, {"a.txt:s", true},   {"dir\\b.txt:$DATA", true},
        {"trailing.", true},        {"blank ", true},            {"a*b", true},       {"a?b", true},
        {"a|b", true},              {"a<b>", true},              {"a\"b", true},      {"a\x01z", true},
        {"conin$", true},           {"CONOUT$.txt", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUnsafeMemberPath(c.path), c.unsafe) << c.path;
    // A double-byte character whose second byte is the one of "\" (GBK 0x5C) is no separator.
    EXPECT_FALSE(IsUnsafeMemberPath(ToGbk(L"\u8868\u683C.txt")));  // 表格.txt: 0xB1 0xED, 0xB8 0xF1
}

TEST(UnpackArchive, DeviceAndStreamNamesAreRefused) {
    ScratchFolder dir;
    const UnpackResult result = UnpackArchive(Hostile("member_names.zip"), dir.Path());
    ASSERT_TRUE(result.opened);
    std::set<std::string> refused;
    for (const RejectedMember& member : result.rejected) {
        refused.insert(member.name);
        EXPECT_EQ(member.reason, ToGbk(L"文件名无效")) << member.name;
    }
    EXPECT_EQ(refused, (std::set<std::string>{"CON", "nul.txt", "Aux.Log", "com1", "LPT9.dat",
                                              "http/con/page.html", "prn .txt", "good.txt:hidden",
                                              "dir/b.txt:$DATA", "trailing.", "nul/"}));
    EXPECT_EQ(ReadFileText(dir / "conx.txt"), "ok1");
    EXPECT_EQ(ReadFileText(dir / "com10.txt"), "ok2");
    EXPECT_EQ(ReadFileText(dir / "console.log"), "ok3");
    EXPECT_EQ(ReadFileText(dir / "good.txt"), kGood);
    EXPECT_EQ(result.filesWritten, 4u);
}

TEST(UnpackArchive, FirstMemberOfANameWins) {
    ScratchFolder dir;
    const UnpackResult result = UnpackArchive(Hostile("member_duplicates.zip"), dir.Path());
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(ReadFileText(dir / "dup.txt"), "first");
    ASSERT_EQ(result.rejected.size(), 2u);
    EXPECT_EQ(result.rejected[0].name, "DUP.TXT");
    EXPECT_EQ(result.rejected[1].name, "dup.txt");
    for (const RejectedMember& member : result.rejected) EXPECT_EQ(member.reason, ToGbk(L"名称重复"));
    EXPECT_TRUE(FolderExists(dir / "dir"));  // a folder named twice is no conflict
    EXPECT_EQ(ReadFileText(dir / "good.txt"), kGood);
}

// Windows takes "Ж.txt" and "ж.txt" for one file; the first stays as it was checked.
TEST(UnpackArchive, AnotherSpellingOfAnEarlierNameNeverReplacesIt) {
    ScratchFolder dir;
    const UnpackResult result = UnpackArchive(Hostile("member_case_alias.zip"), dir.Path());
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(ReadFileText(dir / ToGbk(L"Ж.txt")), "first");
    ASSERT_EQ(result.rejected.size(), 1u);
    EXPECT_EQ(result.rejected[0].name, ToGbk(L"ж.txt"));
    EXPECT_EQ(result.rejected[0].reason, ToGbk(L"名称重复"));
    EXPECT_EQ(ReadFileText(dir / "good.txt"), kGood);
}

// Beyond the bounds nothing is written: 2^64-1 and 1 declared bytes (a sum that would
// wrap to 0), and one member more than 65535.
TEST(UnpackArchive, ArchivesBeyondTheBoundsWriteNothing) {
    for (const char* archive : {"member_wrapping_sizes.zip", "member_too_many.zip"}) {
        SCOPED_TRACE(archive);
        ScratchFolder dir;
        const UnpackResult result = UnpackArchive(Hostile(archive), dir.Path());
        EXPECT_TRUE(result.opened);
        EXPECT_TRUE(result.limitsRefused);
        EXPECT_EQ(result.filesWritten, 0u);
        std::vector<std::string> names;
        ListFolderNames("", names, dir.Path());
        EXPECT_TRUE(names.empty()) << names.size() << " entries, the first " << names.front();
    }
}

// An installed product: old programs, pages, configuration.
void InstallOldProduct(const std::string& d) {
    for (const char* folder : {"config", "http", "log", "temp"}) ::CreateDirectoryA((d + folder).c_str(), nullptr);
    for (const char* program : {"ormvex.exe", "ormvexd.exe", "OrmVexPanel.exe", "update.exe"})
        WriteFileBytes(d + program, std::string("old ") + program);
    WriteFileBytes(d + "http\\index.html", "<html>old</html>");
    WriteFileBytes(d + "config\\config.db", "the customer's database");
}

PlacementRequest Request(const std::string& d, HMODULE module, std::string* reason) {
    PlacementRequest request;
    request.installDir = d;
    request.unattended = true;
    request.updateLog = d + "log\\update.log";
    request.payloadModule = module;
    request.failureReason = reason;
    return request;
}

void ExpectOldProgramsInPlace(const std::string& d) {
    for (const char* program : {"ormvex.exe", "ormvexd.exe", "OrmVexPanel.exe", "update.exe"})
        EXPECT_EQ(ReadFileText(d + program), std::string("old ") + program) << program;
}

class DamagedEngineInAnUpgrade : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedEngineInAnUpgrade, LeavesTheOldProgramsAndSaysWhy) {
    ScratchFolder dir;
    const std::string d = dir / "ormvex1234\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    InstallOldProduct(d);
    PayloadCarrier carrier(dir.Path(), Hostile(std::string("payload_") + GetParam() + ".zip"));
    ASSERT_NE(carrier.Module(), nullptr);
    std::string reason;

    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), &reason)), PlacementResult::Incomplete);

    ExpectOldProgramsInPlace(d);
    EXPECT_EQ(ReadFileText(d + "http\\index.html"), "<html>old</html>");
    EXPECT_FALSE(FileExists(d + "ormvex.exe.del"));
    const std::string log = ReadFileText(d + "log\\update.log");
    EXPECT_NE(log.find("\t" + ToGbk(L"安装包文件无效：ormvex.exe（")), std::string::npos) << log;
    EXPECT_NE(log.find("\t" + ToGbk(L"文件缺失，无法升级！") + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(reason, ToGbk(L"文件缺失，无法升级！"));
    std::vector<std::string> staging;
    EXPECT_EQ(ListFolderNames("", staging, d + "temp\\"), 0u) << "the staging folder is removed";
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedEngineInAnUpgrade,
                         ::testing::Values("stored_crc", "deflated_crc", "truncated", "encrypted",
                                           "encrypted_stored", "longer_than_declared", "shorter_than_declared"),
                         [](const auto& info) { return std::string(info.param); });

// Payloads with one member that is refused: its name as logged and the reason.
struct RefusedMemberCase {
    const char* payload;
    const char* loggedName;
    const wchar_t* reason;
};
const RefusedMemberCase kRefusedMemberCases[] = {
    {"payload_duplicate_engine.zip", "ORMVEX.EXE", L"名称重复"},
    {"payload_device_name.zip", "tools/aux.txt", L"文件名无效"},
};

TEST(PayloadIntegrity, DuplicateAndDeviceNamedMembersDoNotStopAnUpgrade) {
    for (const RefusedMemberCase& c : kRefusedMemberCases) {
        ScratchFolder dir;
        const std::string d = dir / "ormvex1\\";
        ::CreateDirectoryA(d.c_str(), nullptr);
        InstallOldProduct(d);
        PayloadCarrier carrier(dir.Path(), Hostile(c.payload));
        ASSERT_NE(carrier.Module(), nullptr) << c.payload;
        std::string reason;
        EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), &reason)), PlacementResult::Placed) << c.payload;
        const std::string engine = ReadFileText(d + "ormvex.exe");
        EXPECT_NE(engine, "a later engine") << c.payload;
        EXPECT_NE(engine, "old ormvex.exe") << c.payload;
        EXPECT_FALSE(FileExists(d + "tools\\aux.txt")) << c.payload;
        const std::string log = ReadFileText(d + "log\\update.log");
        EXPECT_NE(log.find(ToGbk(L"安装包文件无效：") + c.loggedName + ToGbk(L"（") + ToGbk(c.reason) + ToGbk(L"）")),
                  std::string::npos)
            << log;
        EXPECT_EQ(reason, "") << c.payload;
    }
}

// A new installation is finished only with every member in place: one refused member
// (a device name, a later engine of another spelling) makes it incomplete, with the
// member named as the reason.
TEST(PayloadIntegrity, NewInstallationWithARefusedMemberIsNotFinished) {
    for (const RefusedMemberCase& c : kRefusedMemberCases) {
        ScratchFolder dir;
        const std::string d = dir / "ormvex2\\";
        ::CreateDirectoryA(d.c_str(), nullptr);
        ::CreateDirectoryA((d + "log").c_str(), nullptr);
        PayloadCarrier carrier(dir.Path(), Hostile(c.payload));
        ASSERT_NE(carrier.Module(), nullptr) << c.payload;
        std::string reason;
        PlacementRequest request = Request(d, carrier.Module(), &reason);
        request.newInstallation = true;
        EXPECT_EQ(UnpackAndPlacePayload(request), PlacementResult::Incomplete) << c.payload;
        EXPECT_EQ(reason, ToGbk(L"安装包文件无效：") + c.loggedName + ToGbk(L"（") + ToGbk(c.reason) + ToGbk(L"）"));
    }
}

// What make_hostile_archives.py writes as "data/part<NN>.bin" of the parallel payload.
std::string PartBytes(int index) {
    char line[64];
    std::snprintf(line, sizeof line, "part %02d of the payload\r\n", index);
    return Repeat(line, 20000);
}

std::vector<std::string> PartNames() {
    std::vector<std::string> names;
    char name[32];
    for (int i = 0; i < 24; ++i) {
        std::snprintf(name, sizeof name, "part%02d.bin", i);
        names.push_back(name);
    }
    return names;
}

// Many members written side by side, two of them damaged in the middle of the archive
// (one held whole in memory, one streamed and cut off far into its 70 MiB): neither
// leaves anything behind, in the staging folder or the installation folder, every
// intact member is there whole, and the first damaged member in archive order is the
// one named, whichever worker met its fault first.
TEST(PayloadIntegrity, FaultyMembersOfAParallelUnpackLeaveNoPartialFile) {
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    ScratchFolder dir;
    const std::string staged = dir / "staged\\";
    ::CreateDirectoryA(staged.c_str(), nullptr);
    const UnpackResult unpacked = UnpackArchive(Hostile("payload_parallel_fault.zip"), staged);
    ASSERT_TRUE(unpacked.opened);
    if (system.dwNumberOfProcessors >= 2) {
        EXPECT_GE(unpacked.workersUsed, 2u) << "the members were written side by side";
    }
    ASSERT_EQ(unpacked.rejected.size(), 2u);
    EXPECT_EQ(unpacked.rejected[0].name, "data/small_bad.bin");
    EXPECT_EQ(unpacked.rejected[1].name, "data/huge_bad.bin");
    std::vector<std::string> names;
    ListFolderNames("", names, staged + "data\\");
    EXPECT_EQ(names, PartNames());

    const std::string d = dir / "ormvex3\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    ::CreateDirectoryA((d + "log").c_str(), nullptr);
    PayloadCarrier carrier(dir.Path(), Hostile("payload_parallel_fault.zip"));
    ASSERT_NE(carrier.Module(), nullptr);
    std::string reason;
    PlacementRequest request = Request(d, carrier.Module(), &reason);
    request.newInstallation = true;
    EXPECT_EQ(UnpackAndPlacePayload(request), PlacementResult::Incomplete);
    EXPECT_EQ(reason.rfind(ToGbk(L"安装包文件无效：data/small_bad.bin（"), 0), 0u) << reason;
    names.clear();
    ListFolderNames("", names, d + "data\\");
    EXPECT_EQ(names, PartNames()) << "nothing of a damaged member, and no other file";
    for (int i = 0; i < 24; ++i) EXPECT_EQ(ReadFileText(d + "data\\" + PartNames()[i]), PartBytes(i)) << i;
    EXPECT_FALSE(FileExists(d + "ormvex.exe.del"));
    EXPECT_TRUE(FileExists(d + "ormvex.exe"));
    std::vector<std::string> staging;
    EXPECT_EQ(ListFolderNames("", staging, d + "temp\\"), 0u) << "the staging folder is removed";
}

// A member below a folder whose name an earlier member took for its file cannot be
// written; the earlier file stays as it was, although the folders are made before
// any file is.
TEST(UnpackArchive, AFileKeepsItsNameFromALaterFolder) {
    ScratchFolder dir;
    const UnpackResult result = UnpackArchive(Hostile("member_file_then_folder.zip"), dir.Path());
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(ReadFileText(dir / "a"), "file");
    ASSERT_EQ(result.rejected.size(), 1u);
    EXPECT_EQ(result.rejected[0].name, "a/b.txt");
    EXPECT_EQ(result.rejected[0].reason, ToGbk(L"无法写入"));
    EXPECT_EQ(ReadFileText(dir / "good.txt"), kGood);
}

TEST(PlaceProgram, HeldTargetStaysAsItWas) {
    ScratchFolder dir;
    WriteFileBytes(dir / "new.exe", "new bytes");
    WriteFileBytes(dir / "ormvex.exe", "old bytes");
    FileHolder holder(dir / "ormvex.exe");
    ASSERT_TRUE(holder.Held()) << holder.Why();
    EXPECT_NE(PlaceProgram(dir / "new.exe", dir / "ormvex.exe"), 0u);
    EXPECT_TRUE(FileExists(dir / "ormvex.exe"));
    EXPECT_FALSE(FileExists(dir / "ormvex.exe.del"));
    EXPECT_TRUE(FileExists(dir / "new.exe"));
}

TEST(PlaceProgram, OldProgramGoesBackWhenTheNewOneCannotBePlaced) {
    ScratchFolder dir;
    WriteFileBytes(dir / "new.exe", "new bytes");
    WriteFileBytes(dir / "ormvex.exe", "old bytes");
    {
        // Held by another program, the staged file can be neither moved nor read.
        FileHolder holder(dir / "new.exe");
        ASSERT_TRUE(holder.Held()) << holder.Why();
        EXPECT_NE(PlaceProgram(dir / "new.exe", dir / "ormvex.exe"), 0u);
    }
    EXPECT_EQ(ReadFileText(dir / "ormvex.exe"), "old bytes");
    EXPECT_FALSE(FileExists(dir / "ormvex.exe.del"));
}

TEST(PlaceProgram, RunningProgramMovesAsideAndAnOldLeftoverGoes) {
    ScratchFolder dir;
    WriteFileBytes(dir / "new.exe", "new bytes");
    WriteFileBytes(dir / "ormvex.exe", "old bytes");
    WriteFileBytes(dir / "ormvex.exe.del", "older leftover");
    EXPECT_EQ(PlaceProgram(dir / "new.exe", dir / "ormvex.exe"), 0u);
    EXPECT_EQ(ReadFileText(dir / "ormvex.exe"), "new bytes");
    EXPECT_EQ(ReadFileText(dir / "ormvex.exe.del"), "old bytes");
    EXPECT_FALSE(FileExists(dir / "new.exe")) << "moved, not copied";
}

// What reaches Windows when a program is placed, in order: the flush of a file (by its
// name) and every rename with its flags. The calls are passed on, so the files move.
std::vector<std::string> placementCalls;

BOOL WINAPI RecordingMove(LPCSTR from, LPCSTR to, DWORD flags) {
    placementCalls.push_back(std::string("move ") + from + " > " + to + " " + std::to_string(flags));
    return ::MoveFileExA(from, to, flags);
}

BOOL WINAPI RecordingFlush(HANDLE file) {
    char path[MAX_PATH * 2] = {};
    const DWORD length = ::GetFinalPathNameByHandleA(file, path, sizeof path, 0);
    const std::string name(path, length < sizeof path ? length : 0);
    placementCalls.push_back("flush " + name.substr(name.find_last_of('\\') + 1));
    return ::FlushFileBuffers(file);
}

class PlacementCallsRecorded {
public:
    PlacementCallsRecorded() {
        placementCalls.clear();
        placementMoveFile = &RecordingMove;
        placementFlushFile = &RecordingFlush;
    }
    ~PlacementCallsRecorded() {
        placementMoveFile = &::MoveFileExA;
        placementFlushFile = &::FlushFileBuffers;
    }
};

// A power loss at any moment leaves the old program or the whole new one: the new
// bytes are flushed before any rename, and each rename is written through.
TEST(PlaceProgram, FlushesTheNewProgramThenRenamesWritingThrough) {
    const std::string through = std::to_string(MOVEFILE_WRITE_THROUGH);
    for (const bool upgrade : {false, true}) {
        SCOPED_TRACE(upgrade ? "over an old program" : "new");
        ScratchFolder dir;
        const std::string staged = dir / "new.exe", target = dir / "ormvex.exe";
        WriteFileBytes(staged, "new bytes");
        if (upgrade) WriteFileBytes(target, "old bytes");
        std::vector<std::string> expected = {"flush new.exe"};
        if (upgrade) expected.push_back("move " + target + " > " + target + ".del " + through);
        expected.push_back("move " + staged + " > " + target + " " + through);
        {
            PlacementCallsRecorded recorded;
            EXPECT_EQ(PlaceProgram(staged, target), 0u);
        }
        EXPECT_EQ(placementCalls, expected);
        EXPECT_EQ(ReadFileText(target), "new bytes");
    }
}

TEST(PayloadIntegrity, HeldFilesAreLoggedAndTheRestIsPlaced) {
    ScratchFolder dir;
    const std::string d = dir / "ormvex2\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    InstallOldProduct(d);
    WriteFileBytes(d + "Orm.url", "old shortcut");
    PayloadCarrier carrier(dir.Path(), Fixture("payload_full.zip"));
    ASSERT_NE(carrier.Module(), nullptr);
    std::string reason;
    {
        FileHolder program(d + "ormvexd.exe");
        FileHolder member(d + "Orm.url");
        ASSERT_TRUE(program.Held() && member.Held()) << program.Why() << "; " << member.Why();
        EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), &reason)), PlacementResult::Incomplete);
    }
    EXPECT_EQ(ReadFileText(d + "ormvex.exe"), "new engine");
    EXPECT_EQ(ReadFileText(d + "ormvexd.exe"), "old ormvexd.exe");
    EXPECT_EQ(ReadFileText(d + "Orm.url"), "old shortcut");
    EXPECT_EQ(ReadFileText(d + "tools\\helper.txt"), "new tool");
    const std::string log = ReadFileText(d + "log\\update.log");
    const std::string copyLine = ToGbk(L"Copy失败：") + d + "ormvexd.exe" + ToGbk(L"：");
    EXPECT_NE(log.find("\t" + copyLine), std::string::npos) << log;
    EXPECT_NE(log.find("\t" + ToGbk(L"升级文件失败：Orm.url，err=")), std::string::npos) << log;
    EXPECT_EQ(reason.rfind(copyLine, 0), 0u) << reason;
    EXPECT_TRUE(IsDigitsText(reason.substr(copyLine.size()))) << reason;
}

TEST(PayloadIntegrity, StagedConfigurationNeverTakesTheGenericCopy) {
    // A scanner holding the freshly unpacked database keeps the staged "config" folder
    // from being deleted (it can still be read and copied); the installed database
    // must still stay as it is.
    ScratchFolder dir;
    const std::string d = dir / "ormvex3\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    InstallOldProduct(d);
    PayloadCarrier carrier(dir.Path(), Fixture("payload_full.zip"));
    ASSERT_NE(carrier.Module(), nullptr);
    std::atomic<bool> stop{false}, held{false};
    std::thread scanner([&] {
        UniqueFile file;
        while (!stop) {
            std::vector<std::string> staging;
            ListFolderNames("", staging, d + "temp\\");
            for (const std::string& name : staging) {
                // Reading and writing shared, deleting not: the way scanners open files.
                if (!file)
                    file.reset(::CreateFileA((d + "temp\\" + name + "\\config\\config.db").c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
            }
            if (file) held = true;
            ::Sleep(1);
        }
    });
    const PlacementResult result = UnpackAndPlacePayload(Request(d, carrier.Module(), nullptr));
    stop = true;
    scanner.join();
    ASSERT_TRUE(held) << "the scanner got hold of the staged database";
    EXPECT_EQ(result, PlacementResult::Placed);
    EXPECT_EQ(ReadFileText(d + "config\\config.db"), "the customer's database");
    EXPECT_EQ(ReadFileText(d + "http\\index.html"), "<html>new</html>");
}

TEST(IsLocalHttpAddress, OnlyTheEnginesOwnKindOfAddress) {
    struct Case {
        const char* address;
        bool local;
    } cases[] = {
        {"http://localhost:6689/abcd1234", true},
        {"http://127.0.0.1:6689/abcd1234", true},
        {"HTTP://LocalHost/", true},
        {"http://localhost", true},
        {"https://localhost:6689/", false},
        {"http://localhost.evil.example/", false},
        {"http://localhost@203.0.113.7/", false},
        {"http://203.0.113.7:6689/", false},
        {"http://127.0.0.2/", false},
        {"http://localhost:/", false},
        {"http://localhost:99999/", false},
        {"http://localhost:66x9/", false},
        {"file:///C:/windows/system32/calc.exe", false},
        {"C:\\windows\\system32\\calc.exe", false},
        {"http://localhost:6689/a b", false},
        {"http://localhost:6689/\" calc", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLocalHttpAddress(c.address), c.local) << c.address;
}

}  // namespace
