// Writes on a real full volume: drive S: of every fresh scene is a tmpfs of 32 MiB,
// filled here to the last byte (or to the last page) before the write under test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/unique_handle.h"
#include "support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileText;
using testing_support::ScratchFolder;
using testing_support::WriteFileBytes;

constexpr char kVolume[] = "S:\\";
constexpr DWORD kFillChunk = 1024 * 1024;
constexpr std::size_t kPage = 4096;  // tmpfs gives out space page by page
// Far more than a page: the write under test is cut off, not refused outright.
constexpr std::size_t kLongText = 16 * kPage;

// One file that takes all the room of S:; Leave() gives some of it back.
class FullVolume {
public:
    FullVolume() : file_(::CreateFileA("S:\\filler.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr)) {
        const std::string chunk(kFillChunk, 'f');
        // Big pieces until they no longer fit, then smaller ones down to a page.
        for (std::size_t piece = kFillChunk; file_ && piece >= kPage; piece /= 2) {
            for (;;) {
                DWORD written = 0;
                const BOOL ok = ::WriteFile(file_.get(), chunk.data(), static_cast<DWORD>(piece), &written, nullptr);
                size_ += written;
                if (!ok || written < piece) break;
            }
        }
        full_ = file_ && size_ > 0 && !WriteFileBytes("S:\\probe.bin", std::string(kPage, 'p'));
        ::DeleteFileA("S:\\probe.bin");
    }
    bool Full() const { return full_; }
    // Gives back the given number of bytes at the end of the filler.
    bool Leave(std::size_t bytes) {
        if (bytes == 0) return true;  // Wine refuses to set the end of a file on a full volume where it is
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size_ - bytes);
        return ::SetFilePointerEx(file_.get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file_.get());
    }

private:
    UniqueFile file_;
    std::size_t size_ = 0;
    bool full_ = false;
};

bool VolumeThere() { return PathIs(kVolume, true); }

std::string Lines(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "line of a long text\n";
    return text;
}

}  // namespace

TEST(FullVolume, WriteTextFileGivesZeroAndLeavesNoHalfFileOfItsOwn) {
    ASSERT_TRUE(VolumeThere()) << "drive S: is missing: the harness could not mount the small volume";
    ASSERT_TRUE(WriteFileBytes("S:\\kept.txt", "old line\r\n"));
    FullVolume volume;
    ASSERT_TRUE(volume.Full());
    struct Case {
        const char* label;
        std::size_t left;  // bytes given back before the write
        bool append;
        const char* path;
        bool fileStays;  // an existing file that is appended to keeps what it had
    };
    const Case cases[] = {
        {"nothing left, new file", 0, false, "S:\\new1.txt", false},
        {"a page left, new file cut off", kPage, false, "S:\\new2.txt", false},
        {"a page left, appended to a new file", kPage, true, "S:\\new3.txt", false},
        {"a page left, replacing an existing file", kPage, false, "S:\\kept.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(volume.Leave(c.left));
        EXPECT_EQ(WriteTextFile(c.path, true, c.append, Lines(kLongText)), 0);
        EXPECT_EQ(FileExists(c.path), c.fileStays);
    }
}

TEST(FullVolume, AppendingToAnExistingFileGivesZeroAndKeepsWhatWasThere) {
    ASSERT_TRUE(VolumeThere()) << "drive S: is missing: the harness could not mount the small volume";
    ASSERT_TRUE(WriteFileBytes("S:\\update.log", "2026-01-02 03:04:05\told line\r\n"));
    FullVolume volume;
    ASSERT_TRUE(volume.Full());
    EXPECT_EQ(WriteTextFile("S:\\update.log", true, true, Lines(kLongText)), 0);
    EXPECT_EQ(WriteUpdateLog("upgrade finished", "S:\\update.log"), 0) << "the log line is reported lost";
    EXPECT_EQ(ReadFileText("S:\\update.log").substr(0, 30), "2026-01-02 03:04:05\told line\r\n");
}

// A batch cut off by the full volume would run a command cut in the middle; it must
// not run at all.
TEST(FullVolume, RunBatchTextNeverRunsABatchThatWasCutOff) {
    ASSERT_TRUE(VolumeThere()) << "drive S: is missing: the harness could not mount the small volume";
    ScratchFolder dir;
    const std::string marker = dir / "ran.txt";
    FullVolume volume;
    ASSERT_TRUE(volume.Full());
    ASSERT_TRUE(volume.Leave(kPage));
    const std::string batch = "@echo off\necho ran>\"" + marker + "\"\nrem " + Lines(kLongText);
    EXPECT_EQ(RunBatchText("S:\\job.bat", batch), 0);
    EXPECT_FALSE(FileExists(marker)) << "the batch ran";
    EXPECT_FALSE(FileExists("S:\\job.bat"));
    // With room again the same batch runs: the refusal above was the full volume's doing.
    ASSERT_TRUE(volume.Leave(2 * kLongText + kPage));
    EXPECT_EQ(RunBatchText("S:\\job.bat", batch), 1);
    EXPECT_TRUE(FileExists(marker));
}
