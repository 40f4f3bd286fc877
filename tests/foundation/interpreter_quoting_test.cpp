// Folder names that hold the interpreter's special characters never become commands:
// a marker batch named like a piece of the folder waits on the search path, and must
// not run, while the batch inside the folder must.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/process.h"
#include "foundation/text.h"
#include "support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileText;
using testing_support::ScratchFolder;
using testing_support::WriteFileBytes;

// Every one is a legal folder name that the interpreter would split or rewrite.
const char* const kHostileFolders[] = {
    "ormvex5&pwn&x", "a^&pwn", "a(b)&pwn", "a b&pwn&c", "a!pwn!&pwn", "a%PATH%&pwn", "a%%pwn",
};

// The marker "pwn.bat" on the search path; the folder's own batch writes "ran".
class InterpreterQuoting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(::CreateDirectoryA((scratch_ / "bin").c_str(), nullptr));
        pwnMarker_ = scratch_ / "pwn_ran.txt";
        ASSERT_TRUE(WriteFileBytes(scratch_ / "bin\\pwn.bat", "@echo pwn>\"" + pwnMarker_ + "\"\r\n"));
        char path[32767] = {};
        ::GetEnvironmentVariableA("PATH", path, sizeof path);
        oldPath_ = path;
        ASSERT_TRUE(::SetEnvironmentVariableA("PATH", (scratch_ / "bin;" + oldPath_).c_str()));
    }
    void TearDown() override { ::SetEnvironmentVariableA("PATH", oldPath_.c_str()); }

    std::string MakeFolder(const std::string& name) {
        const std::string folder = scratch_ / name + "\\";
        EXPECT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        return folder;
    }

    ScratchFolder scratch_;
    std::string pwnMarker_, oldPath_;
};

TEST_F(InterpreterQuoting, RunBatchTextRunsTheBatchInAnyFolderAndNothingElse) {
    int index = 0;
    for (const char* name : kHostileFolders) {
        SCOPED_TRACE(name);
        const std::string folder = MakeFolder(name);
        const std::string ran = scratch_ / ("ran_" + std::to_string(index++) + ".txt");
        EXPECT_EQ(RunBatchText(folder + "up.bat", "@echo ran>\"" + ran + "\"\r\n"), 1);
        EXPECT_EQ(TrimSpace(ReadFileText(ran)), "ran") << "the folder's batch did not run";
        EXPECT_FALSE(FileExists(pwnMarker_)) << "a piece of the folder name ran as a command";
        EXPECT_FALSE(FileExists(folder + "up.bat"));
        ::DeleteFileA(pwnMarker_.c_str());
    }
}

// A quoted name on the interpreter's command line stays one name (a % aside, which the
// interpreter expands even in quotes; batches keep their folder off the line for that).
TEST_F(InterpreterQuoting, QuotedNamesOnTheCommandLineStayNames) {
    for (const char* name : kHostileFolders) {
        if (std::string(name).find('%') != std::string::npos) continue;
        SCOPED_TRACE(name);
        const std::string folder = MakeFolder(std::string("q_") + name);
        const std::string ran = folder + "ran.txt";
        ASSERT_TRUE(WriteFileBytes(folder + "up.bat", "@echo ran>\"%~dp0ran.txt\"\r\n"));
        EXPECT_EQ(RunThroughInterpreter("\"" + folder + "up.bat\""), 1);
        EXPECT_EQ(TrimSpace(ReadFileText(ran)), "ran") << "the batch did not run";
        EXPECT_FALSE(FileExists(pwnMarker_)) << "a piece of the folder name ran as a command";
        ::DeleteFileA(pwnMarker_.c_str());
    }
}

TEST(InterpreterCommandLine, HandsTheWholeCommandOverInOneOuterPairOfQuotes) {
    ::SetEnvironmentVariableA("COMSPEC", "C:\\windows\\system32\\cmd.exe");
    EXPECT_EQ(InterpreterCommandLine("netsh x name=\"a b\" y"),
              "\"C:\\windows\\system32\\cmd.exe\" /s /c \"netsh x name=\"a b\" y\"");
}

}  // namespace
