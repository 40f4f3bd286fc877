// Processes by image name and the notification-area refresh.
#include <gtest/gtest.h>

#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "service/service_test_support.h"
#include "support/test_support.h"

using namespace service_testing;
using testing_support::WaitFor;


// Three spellings of one image name all count as running, so the name match ignores letter case.
TEST(Processes, KillByNameEndsOtherInstancesButNeverTheCaller) {
    const std::string probe = testing_support::TestProgramFolder() + "process_probe.exe";
    CHardware hardware;
    // No probe may be left from an earlier run, or the counts below would include it.
    EXPECT_EQ(hardware.IsProcessRunning("process_probe.exe"), 0);
    UniqueHandleKernel first(StartProcess(probe + " sleep"));
    UniqueHandleKernel second(StartProcess(probe + " sleep"));
    // Both sleepers must exist before the name lookups and the kill mean anything.
    ASSERT_TRUE(first && second);
    for (const char* name : {"process_probe.exe", "PROCESS_PROBE.EXE", "Process_Probe.Exe"})
        EXPECT_EQ(hardware.IsProcessRunning(name), 1) << name;

    // The killer has the same image name: it ends both sleepers and lives on.
    RunResult killer = RunCaptured(probe + " kill");
    ASSERT_TRUE(killer.started);
    EXPECT_EQ(killer.exitCode, 11u) << "10 + a result of 1; 1 alone would mean it ended itself";
    for (HANDLE sleeper : {first.get(), second.get()}) {
        // Each sleeper gets up to 5 s to finish ending before its exit code is read.
        ASSERT_EQ(::WaitForSingleObject(sleeper, 5000), WAIT_OBJECT_0);
        DWORD code = 0;
        ::GetExitCodeProcess(sleeper, &code);
        // Code 1 is the code the message above says the killer would leave if it ended itself, so
        // it is the code the kill gives every process it ends.
        EXPECT_EQ(code, 1u);
    }
    EXPECT_EQ(hardware.IsProcessRunning("process_probe.exe"), 0);
    EXPECT_EQ(hardware.KillProcessByName("process_probe.exe"), 0) << "nothing left to end";
}

TEST(Processes, EmptyNamesAndTheCallersOwnName) {
    CHardware hardware;
    // An empty name gives -1 here, unlike the 0 for a name with no process.
    EXPECT_EQ(hardware.IsProcessRunning(""), -1);
    EXPECT_EQ(hardware.KillProcessByName(""), 0);
    // The image name is the module path after its last backslash, so "C:\t\x.exe" gives "x.exe".
    const std::string self = ModulePath().substr(ModulePath().rfind('\\') + 1);
    EXPECT_EQ(hardware.IsProcessRunning(self), 1);
    EXPECT_EQ(hardware.KillProcessByName(self), 0) << "only the caller has this name";
}

TEST(Processes, RefreshTrayAreaWithoutTraySendsNothing) {
    // The test stops rather than touching a real notification area.
    ASSERT_EQ(::FindWindowA("Shell_TrayWnd", nullptr), nullptr) << "this desktop has a notification area";
    EXPECT_EQ(CHardware().RefreshTrayArea(), 0);
}
