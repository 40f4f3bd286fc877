/*
 * Parses the silent command line and runs an unattended installation. Check decides whether the
 * folder is the recorded installation to upgrade or a new one, refusing whatever the window would
 * ask about; Run then hands the inputs to the shared install steps. Every way out of Run passes
 * through Finish, which writes one line to the machine log. runLog_ is also read by LogInterrupted
 * on another thread, so it is touched only under runLogLock_.
 */
#include "installer/silent_install.h"

#include <shellapi.h>

#include <vector>

#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/install_checks.h"
#include "installer/install_mode.h"
#include "installer/install_pending.h"
#include "installer/install_steps.h"

namespace {

constexpr wchar_t kInstallWord[] = L"install";
constexpr wchar_t kNoDesktopWord[] = L"nodesktop";
constexpr char kMachineLogName[] = "OrmVexInstall.log";

bool IsWord(const wchar_t* argument, const wchar_t* word) { return ::lstrcmpiW(argument, word) == 0; }

// Both sides get a trailing backslash and are lowercased, so "C:\Orm" matches "c:\orm\".
bool SameFolder(const std::string& a, const std::string& b) {
    return LowerCopy(WithBackslash(a)) == LowerCopy(WithBackslash(b));
}

// Anything in the folder but a new installation of ours that once failed half-way.
bool HoldsOtherFiles(const std::string& folder) {
    // True only when the folder really exists, lists at least one name, and is not marked as a
    // pending new installation.
    std::vector<std::string> names;
    return PathExistsReal(folder, true) && ListFolderNames("", names, folder) > 0 &&
           !IsNewInstallationPending(folder);
}

}  // namespace

SilentRequest ParseSilentCommandLine(const wchar_t* commandLine) {
    SilentRequest request;
    int count = 0;
    const UniqueLocal<wchar_t**> arguments(::CommandLineToArgvW(commandLine, &count));
    // Without "install" as the first argument, asked stays false and nothing else is filled in.
    if (!arguments || count < 2 || !IsWord(arguments.get()[1], kInstallWord)) return request;
    request.asked = true;
    if (count < 3) {
        request.commandLineRefusal = ToGbk(L"命令行缺少安装目录：OrmVexInstall.exe install <目录> [nodesktop]");
        return request;
    }
    request.folder = arguments.get()[2];
    // Only the first unknown argument is reported, but "nodesktop" still counts wherever it
    // appears after the folder.
    for (int i = 3; i < count; ++i) {
        if (IsWord(arguments.get()[i], kNoDesktopWord))
            request.desktopLink = false;
        else if (request.commandLineRefusal.empty())
            request.commandLineRefusal = ToGbk(L"命令行参数无法识别：") + CStringUtil().WideToMulti(arguments.get()[i]);
    }
    return request;
}

std::string SilentMachineLogPath() {
    char temp[MAX_PATH + 1] = {};
    // GetTempPathA returns the length without the null, or more than MAX_PATH when the buffer is
    // too small; zero or too long falls back to the Windows folder.
    const DWORD length = ::GetTempPathA(MAX_PATH, temp);
    return WithBackslash(length > 0 && length <= MAX_PATH ? std::string(temp, length) : WindowsFolder()) +
           kMachineLogName;
}

RunFailure CSilentInstall::Run() {
    WriteUpdateLog(ToGbk(L"启动静默安装：") + CStringUtil().WideToMulti(request_.folder), SilentMachineLogPath());
    bool upgrade = false;
    const RunFailure refused = Check(upgrade);
    if (refused != RunFailure::None) return Finish(refused);

    // From here on the folder is ours and its log holds the run's lines.
    SetRunLog(folder_ + "log\\update.log");
    InstallInputs inputs;
    inputs.pathField = GbkToWide(folder_);
    inputs.upgrade = upgrade;
    inputs.desktopLink = request_.desktopLink;
    inputs.unattended = true;
    inputs.silent = true;
    inputs.logFolder = folder_;
    inputs.payloadModule = request_.payloadModule;
    inputs.engineSetupLimitMs = request_.engineSetupLimitMs;
    InstallUi ui;
    ui.announceUpgrade = [folder = folder_] { AnnounceUpgrade(folder); };
    InstallAddresses addresses;
    RunFailure failure = RunFailure::None;
    // DoInstall writes its own reason into reason_, which Finish then puts on the machine log
    // line.
    if (!DoInstall(inputs, ui, addresses, &reason_, &failure)) return Finish(failure);
    WriteInstallRecord(folder_);
    return Finish(RunFailure::None);
}

RunFailure CSilentInstall::Check(bool& upgrade) {
    if (!request_.commandLineRefusal.empty()) return Refuse(RunFailure::InputRefused, request_.commandLineRefusal);
    const std::string given = CStringUtil().WideToMulti(request_.folder);
    const std::string recorded = RecordedInstallFolder();
    // An empty or vanished recorded folder counts as no installation, so the given folder is
    // treated as new.
    const bool recordedThere = !recorded.empty() && PathExistsReal(recorded, true);

    // The recorded installation: upgraded in place, as "update" does.
    if (recordedThere && SameFolder(given, recorded)) {
        folder_ = recorded;
        // The given path is still checked even when it matches the record, so a refused spelling
        // ends the run as InputRefused.
        const std::string refusal = RecordedPathRefusal(given);
        if (!refusal.empty()) return Refuse(RunFailure::InputRefused, refusal);
        SetRunLog(folder_ + "log\\update.log");
        WriteUpdateLog(ToGbk(L"启动在线升级"), folder_ + "log\\update.log");
        const EarlierInstallation earlier = ExamineEarlierInstallation();
        if (!earlier.acceptable) {
            WriteUpdateLog(NewerVersionRefusal(earlier.version), folder_ + "log\\update.log");
            return Refuse(RunFailure::NewerVersion, NewerVersionRefusal(earlier.version));
        }
        // An upgrade either when the earlier installation says so, or when the engine program is
        // present and no failed new installation is pending there.
        upgrade = earlier.upgrade || (EngineProgramThere(folder_) && !IsNewInstallationPending(folder_));
        return RunFailure::None;
    }

    // Anything else is a new installation, with the window's checks of the typed path.
    const std::string refusal = PathRefusal(given);
    if (!refusal.empty()) return Refuse(RunFailure::InputRefused, refusal);
    // folder_ is the given path after WithProductFolder, with a trailing backslash; the checks
    // below look at that folder, not at the typed one.
    folder_ = WithBackslash(WithProductFolder(given));
    // A recorded installation elsewhere refuses this one, because an upgrade cannot move the
    // installation folder.
    if (recordedThere)
        return Refuse(RunFailure::InputRefused,
                      ToGbk(L"升级安装不能修改安装路径！已安装在：") + recorded);
    const std::string version = InstalledVersionIn(folder_);
    if (!version.empty() && !IsAcceptableVersion(version))
        return Refuse(RunFailure::NewerVersion, NewerVersionRefusal(version));
    if (FileExistsReal(FileInFolder(folder_, "ormips.exe"))) return Refuse(RunFailure::InputRefused, SingleHostRefusal());
    // The window would ask before installing among files it does not know.
    if (HoldsOtherFiles(folder_))
        return Refuse(RunFailure::InputRefused, ToGbk(L"指定目录中已有其他文件，静默安装不使用该目录：") + folder_);
    return RunFailure::None;
}

RunFailure CSilentInstall::Refuse(RunFailure kind, const std::string& reason) {
    reason_ = reason;
    return kind;
}

RunFailure CSilentInstall::Finish(RunFailure kind) {
    // One line per run: a reason written for a box loses its line break.
    std::string reason = reason_;
    ReplaceAll("\r\n", reason, "");
    // Success names the folder; a failure gives the exit code and the stored reason, so StepFailed
    // shows as code 6.
    const std::string line =
        kind == RunFailure::None
            ? ToGbk(L"静默安装完成：") + folder_
            : ToGbk(L"静默安装失败（退出码") + std::to_string(ExitCodeOf(kind)) + ToGbk(L"）：") + reason;
    WriteUpdateLog(line, SilentMachineLogPath());
    return kind;
}

void CSilentInstall::SetRunLog(const std::string& path) {
    const std::lock_guard<std::mutex> hold(runLogLock_);
    runLog_ = path;
}

void CSilentInstall::LogInterrupted() {
    const std::string line = ToGbk(L"静默安装被中断（退出码") + std::to_string(ExitCodeOf(RunFailure::Interrupted)) +
                             ToGbk(L"）：") + CStringUtil().WideToMulti(request_.folder);
    // The path is copied under the lock and written outside it, so a slow log write never holds
    // the lock.
    std::string runLog;
    {
        const std::lock_guard<std::mutex> hold(runLogLock_);
        runLog = runLog_;
    }
    // Empty until the run acts on the folder; the machine log always gets the line.
    if (!runLog.empty()) WriteUpdateLog(line, runLog);
    WriteUpdateLog(line, SilentMachineLogPath());
}
