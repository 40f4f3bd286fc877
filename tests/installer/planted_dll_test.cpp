// DLLs left beside the installer (a downloads folder) are never loaded: neither at its
// start nor when a run needs the account list (netapi32) or the public address
// (wininet). WINEDLLOVERRIDES="netapi32,wininet=n,b" gives these two DLLs Windows'
// search order, the program's own folder first.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "foundation/text.h"
#include "setup_driver.h"
#include "support/test_support.h"

using namespace setup_testing;
using testing_support::FileExists;
using testing_support::ReadFileText;

namespace {

constexpr char kSetupFolder[] = "C:\\setup\\";
constexpr char kLoadedMarker[] = "C:\\planted_dll_loaded.txt";
constexpr char kFolder[] = "C:\\ormvexplanted\\";

// Module paths of the process that lie in the folder, its own program aside.
std::string ModulesFrom(DWORD processId, const std::string& folder) {
    std::string found;
    UniqueHandleKernel snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) return "(no module list)";
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Module32First(snapshot.get(), &entry); more; more = ::Module32Next(snapshot.get(), &entry)) {
        const std::string path = LowerCopy(entry.szExePath);
        if (path.rfind(LowerCopy(folder), 0) == 0 && path.size() > 4 && path.substr(path.size() - 4) == ".dll")
            found += path + " ";
    }
    return found;
}

TEST(PlantedDll, BesideTheInstallerItIsNeverLoaded) {
    ::CreateDirectoryA(kSetupFolder, nullptr);
    const std::string planted = testing_support::TestProgramFolder() + "planted_dll.dll";
    for (const char* name : {"netapi32.dll", "wininet.dll"})
        ASSERT_TRUE(::CopyFileA(planted.c_str(), (std::string(kSetupFolder) + name).c_str(), FALSE)) << name;
    ::DeleteFileA(kLoadedMarker);
    ASSERT_TRUE(::SetEnvironmentVariableA("WINEDLLOVERRIDES", "netapi32,wininet=n,b"));

    SetupRun run;
    HWND dialog = run.WaitSetupWindow(20s);
    ASSERT_NE(dialog, nullptr) << "the installer did not start: " << ReadFileText(kLoadedMarker);
    EXPECT_EQ(ModulesFrom(run.Id(), kSetupFolder), "");
    // A whole run: the new folder's permissions need the account list, the success
    // dialog the public address.
    ASSERT_NO_FATAL_FAILURE(StartNewInstallation(run, dialog, GbkToWide(kFolder)));
    HWND success = run.WaitSuccessDialog(120s);
    ASSERT_NE(success, nullptr) << UpdateLog(kFolder);
    EXPECT_EQ(ModulesFrom(run.Id(), kSetupFolder), "");
    EXPECT_FALSE(FileExists(kLoadedMarker)) << ReadFileText(kLoadedMarker);
    PressButton(success, kCloseButton);
    EXPECT_TRUE(run.WaitExit(20s));
    ::SetEnvironmentVariableA("WINEDLLOVERRIDES", nullptr);
}

}  // namespace
