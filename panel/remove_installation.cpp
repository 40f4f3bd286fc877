#include "panel/remove_installation.h"

#include <windows.h>

#include <chrono>
#include <vector>

#include "foundation/files.h"
#include "foundation/hardware.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "foundation/wow64_fs_guard.h"
#include "panel/left_over_wait.h"
#include "panel/self_removal_script.h"

namespace {

// The watchdog first: while it runs it registers and starts an engine that it finds
// gone, from the very folder being removed.
const char* const kEngineProcesses[] = {kWatchdogProgramFile, kEngineProgramFile};
const char* const kProgramFiles[] = {kEngineProgramFile, kWatchdogProgramFile, kUpdateProgramFile};
// A deleted service stays registered until its ended process is gone, and an ended
// process lets go of its files a moment later: the removal is judged after at most
// this long.
constexpr auto kRemovalLimit = std::chrono::seconds(20);
const char* const kUninstallValues[] = {"DisplayIcon",     "DisplayName",     "DisplayVersion", "Publisher",
                                        "UninstallPath", "UninstallString", "URLUpdateInfo"};

// The stored clean-up text keeps its line breaks as backslash + "n".
std::string CleanupBatchText() {
    std::string text = Unscrambled(scrambled::kUninstallCleanupBatch);
    ReplaceAll("\\n", text, "\n");
    return text;
}

// Everything directly inside the folder, except what the user keeps.
void EmptyInstallationFolder(const std::string& folder, bool removeLogsAndConfig) {
    COrmFile files;
    std::vector<FolderEntry> fileEntries, folderEntries;
    ListOptions options;
    files.ListFolder(ListSelection::FilesAndFolders, fileEntries, folderEntries, folder, options);
    for (const auto* entries : {&fileEntries, &folderEntries}) {
        for (const FolderEntry& entry : *entries) {
            if (!removeLogsAndConfig && IsKeptFolderName(entry.name)) continue;
            files.DeleteTree(entry.path);
        }
    }
}

// The installer's record of the installation, in the Windows folder.
std::string InstallationRecordPath() { return WindowsFolder() + "ormvex.db"; }

// What the removal left: services still registered, processes still running, the
// installation record, and each entry of the folder that should have gone (the
// running panel program goes later, through the script).
LeftOver RemovalLeftOver(const std::string& folder, bool removeLogsAndConfig) {
    LeftOver left;
    CServiceCtrl control;
    for (const char* name : {kEngineServiceName, kWatchdogServiceName})
        if (control.ServiceExists(name)) left.push_back(L"服务" + GbkToWide(name) + L"未删除");
    CHardware hardware;
    for (const char* name : kEngineProcesses)
        if (hardware.IsProcessRunning(name) == 1) left.push_back(L"进程" + GbkToWide(name) + L"仍在运行");
    const std::string record = InstallationRecordPath();
    if (PathIs(record, false)) left.push_back(GbkToWide(record) + L"未删除");
    std::vector<FolderEntry> fileEntries, folderEntries;
    ListOptions options;
    COrmFile().ListFolder(ListSelection::FilesAndFolders, fileEntries, folderEntries, folder, options);
    for (const auto* entries : {&fileEntries, &folderEntries})
        for (const FolderEntry& entry : *entries) {
            if (LowerCopy(entry.name) == LowerCopy(kPanelProgramFile)) continue;
            if (!removeLogsAndConfig && IsKeptFolderName(entry.name)) continue;
            left.push_back(GbkToWide(entry.name) + L"未删除");
        }
    return left;
}

// The folder is emptied again while the ended processes let go of their files.
void ReportRemoval(const std::string& folder, bool removeLogsAndConfig) {
    const LeftOver left = LeftOverAfter(
        [&] {
            EmptyInstallationFolder(folder, removeLogsAndConfig);
            return RemovalLeftOver(folder, removeLogsAndConfig);
        },
        kRemovalLimit);
    if (left.empty())
        ::MessageBoxA(nullptr, ("[" + ProductName() + ToGbk(L"]卸载完成！")).c_str(), "Orm", MB_ICONINFORMATION);
    else
        ::MessageBoxW(nullptr, (L"[" + ProductNameWide() + L"]卸载未完成：" + JoinedLeftOver(left)).c_str(), L"错误",
                      MB_ICONERROR);
}

// RegDeleteKeyExA names the view; 32-bit Windows before Vista lacks it, and there
// the one view is all there is.
void DeleteSubkeyIn64BitView(HKEY parent, const char* subkey) {
    using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
    HMODULE advapi = ::GetModuleHandleA("advapi32.dll");
    auto deleteKeyEx = advapi ? reinterpret_cast<DeleteKeyEx>(
                                    reinterpret_cast<void*>(::GetProcAddress(advapi, "RegDeleteKeyExA")))
                              : nullptr;
    if (deleteKeyEx)
        deleteKeyEx(parent, subkey, KEY_WOW64_64KEY, 0);
    else
        ::RegDeleteKeyA(parent, subkey);
}

}  // namespace

bool IsKeptFolderName(const std::string& name) {
    const std::string lower = LowerCopy(name);
    return lower == "config" || lower == "log";
}

void RemoveInstallation(bool RemoveLogsAndConfig) {
    const std::string folder = ModuleFolder();
    CHardware hardware;
    // A 32-bit panel on 64-bit Windows sees the real system folders until the script has started.
    Wow64FsGuard redirection;
    if (IsWow64Process() && redirection.Load()) redirection.Disable();
    // Both services, still running; the clean-up script stops them.
    CServiceCtrl().RemoveService(kEngineServiceName);
    CServiceCtrl().RemoveService(kWatchdogServiceName);
    RunBatchText(folder + "temp\\" + "ormup_" + NowSecondsText() + ".bat", CleanupBatchText());
    // Whatever of the engine and the watchdog still runs.
    for (const char* name : kEngineProcesses)
        if (hardware.IsProcessRunning(name) == 1) hardware.KillProcessByName(name);
    for (const char* name : kProgramFiles) DeleteFileForce(folder + name);
    const std::string record = InstallationRecordPath();
    if (PathIs(record, false)) DeleteFileForce(record);
    // Shortcuts, autostart value, the icons of ended processes.
    hardware.DeleteDesktopShortcut(ProductName());
    hardware.RemoveAutorun(kAutorunValueName);
    hardware.RefreshTrayArea();
    hardware.DeleteStartMenuShortcuts(ProductName());
    RemoveUninstallEntry();
    // The folder's content; the running panel program stays for the script.
    EmptyInstallationFolder(folder, RemoveLogsAndConfig);
    // "Done" only when it is; otherwise what is left.
    ReportRemoval(folder, RemoveLogsAndConfig);
    // The script that removes the panel program once it has ended; it
    //     retries until the program can be deleted, however long the steps below take.
    const std::string script = folder + "OrmVexUninstall" + NowSecondsText() + ".bat";
    WriteSelfRemovalScript(script, ModulePath(), RemoveLogsAndConfig, folder);
    StartSelfRemoval(script);
    redirection.Revert();
    // A tray panel of this installation would poll an engine that is gone.
    if (hardware.IsProcessRunning(kPanelProgramFile) == 1) hardware.KillProcessByName(kPanelProgramFile);
    // Fails while this panel runs; the script deletes it after its pause.
    DeleteFileForce(folder + kPanelProgramFile);
    hardware.RefreshTrayArea();
    // Succeeds only when nothing was kept.
    if (RemoveLogsAndConfig && PathIs(folder, true)) ::RemoveDirectoryA(folder.c_str());
    // Ends the window's loop; the caller ends the process.
    ::PostQuitMessage(0);
}

void RemoveUninstallEntry() {
    // The key of this product below the list of installed programs.
    const std::string parent = Unscrambled(scrambled::kUninstallParentKey);
    const std::string key = parent + kEngineServiceName;
    // Its values. The installer writes the entry into the 64-bit view; a 32-bit
    //    panel on 64-bit Windows would otherwise look into the 32-bit one and leave
    //    the product listed as installed.
    {
        UniqueHKey entry;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, entry.put()) ==
            ERROR_SUCCESS)
            for (const char* value : kUninstallValues) ::RegDeleteValueA(entry.get(), value);
    }
    UniqueHKey list;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, list.put()) ==
        ERROR_SUCCESS)
        DeleteSubkeyIn64BitView(list.get(), kEngineServiceName);
}
