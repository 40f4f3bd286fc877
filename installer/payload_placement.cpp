#include "installer/payload_placement.h"

#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/process.h"
#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/service_ctrl.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "foundation/wow64_fs_guard.h"
#include "installer/payload_archive.h"
#include "installer/service_starts.h"

namespace {

constexpr int kPayloadResourceId = 130;
constexpr char kPayloadResourceType[] = "ZIP";
// The waits give the shell, the service control manager and stopped programs time to
// release their files.
constexpr DWORD kAroundUnpackMs = 300;
constexpr DWORD kAfterHttpDeleteMs = 100;
constexpr DWORD kAfterTreeCopyMs = 300;
constexpr DWORD kBeforeBatchMs = 200;
constexpr DWORD kAfterUpgradeBatchMs = 100;
constexpr DWORD kBeforeStagingDeleteMs = 300;
// A deleted leftover may stay in the way until the last handle to it closes.
constexpr DWORD kAfterLeftoverDeleteMs = 100;
constexpr std::uint64_t kMebibyte = 1024 * 1024;

constexpr const char* kProgramFiles[] = {kEngineProgramFile, kWatchdogProgramFile, kPanelProgramFile, kUpdateProgramFile};
constexpr const char* kKeptWhenPresent[] = {"readme.txt", "sqlite3.dll"};
// Placed by their own rules, never by the generic copy, whatever happened to them before.
constexpr const char* kOwnRules[] = {"http", "config"};

bool Rename(const std::string& from, const std::string& to, DWORD flags = 0) {
    RedirectionOff redirection;
    return placementMoveFile(from.c_str(), to.c_str(), flags) != 0;
}

// Moves every file of the staged folder over the same place below target, creating
// folders as needed and replacing files that exist: the same result as copying the
// tree over, without copying a byte (the staging folder lies below the installation
// folder, on the same volume). Stops at the first file it cannot move; what is left
// in the staged folder is then exactly what still has to be placed.
bool MergeByRenames(const std::string& stagedFolder, const std::string& targetFolder) {
    if (!CreateFolderPath(targetFolder)) return false;
    std::vector<std::string> names;
    ListFolderNames("", names, stagedFolder);
    for (const std::string& name : names) {
        const std::string from = stagedFolder + name;
        const std::string to = targetFolder + name;
        if (PathExistsReal(from, true)) {
            if (PathExistsReal(to, false) && !PathExistsReal(to, true)) return false;  // a file in the way
            if (!PathExistsReal(to, false) && Rename(from, to)) continue;
            if (!MergeByRenames(from + "\\", to + "\\")) return false;
            continue;
        }
        if (Rename(from, to, MOVEFILE_REPLACE_EXISTING)) continue;
        ::SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);  // an old read-only copy
        if (!Rename(from, to, MOVEFILE_REPLACE_EXISTING)) return false;
    }
    return true;
}

class Placement {
public:
    explicit Placement(const PlacementRequest& request) : r_(request) {}

    PlacementResult Run() {
        const std::string staging = CreateFreshStagingFolder(r_.installDir);
        if (staging.empty()) {
            const std::string named = StagingFolder(r_.installDir);
            Refuse(ToGbk(L"创建临时目录失败：") + named, ToGbk(L"创建临时目录失败：") + named);
            return PlacementResult::Failed;
        }
        const std::string archive = staging + "src.zip";
        if (!WritePayload(archive)) return PlacementResult::Failed;
        ::Sleep(kAroundUnpackMs);
        const UnpackResult unpacked = UnpackArchive(archive, staging);
        ::Sleep(kAroundUnpackMs);
        DeleteFileForce(archive);
        if (!unpacked.opened || unpacked.limitsRefused) {
            Refuse(ToGbk(L"释放资源文件失败！"), ToGbk(L"释放资源文件失败，请重新下载安装包！"),
                   RunFailure::DamagedPayload);
            return PlacementResult::Failed;
        }
        if (unpacked.spaceRefused) {
            // Downloading the package again would not help here: the line says what would.
            const std::string text = SpaceRefusal(unpacked);
            Refuse(text, text, RunFailure::NoSpace);
            if (r_.unattended) Log(ToGbk(L"释放资源文件失败！"));
            return PlacementResult::Failed;
        }
        // Members that did not come out whole were removed; the log names each. A new
        // installation without one of them is not finished.
        bool complete = true;
        for (const RejectedMember& member : unpacked.rejected) {
            const std::string line =
                ToGbk(L"安装包文件无效：") + member.name + ToGbk(L"（") + member.reason + ToGbk(L"）");
            Log(line);
            if (r_.newInstallation) {
                Reason(line, RunFailure::DamagedPayload);
                complete = false;
            }
        }
        // A running panel quits so that its program file is free.
        WriteTextFile(r_.installDir + "config\\quitpanel.txt", true, true, NowSecondsText());
        // Placement, only with every program file present.
        if (HasEveryProgram(staging)) {
            if (!PlaceFiles(staging)) complete = false;
            if (r_.newInstallation && !firstUnplaced_.empty()) {
                Reason(firstUnplaced_);
                complete = false;
            }
        } else {
            Log(ToGbk(L"文件缺失，无法升级！"));
            Reason(ToGbk(L"文件缺失，无法升级！"), RunFailure::DamagedPayload);
            complete = false;
        }
        ::Sleep(kBeforeStagingDeleteMs);
        COrmFile().DeleteTree(staging);
        return complete ? PlacementResult::Placed : PlacementResult::Incomplete;
    }

private:
    void Log(const std::string& line) const { WriteUpdateLog(line, r_.updateLog); }

    // The first reason of a run is the one the user needs; later ones follow from it.
    void Reason(const std::string& text, RunFailure kind = RunFailure::StepFailed) const {
        if (r_.failureReason && r_.failureReason->empty()) *r_.failureReason = text;
        NoteFailure(r_.failureKind, kind);
    }

    // Unattended runs log what interactive runs show.
    void Refuse(const std::string& logText, const std::string& shownText,
                RunFailure kind = RunFailure::StepFailed) const {
        if (r_.unattended) {
            Log(logText);
            Reason(logText, kind);
        } else {
            if (r_.showError) r_.showError(shownText);
            Reason(shownText, kind);
        }
    }

    std::string SpaceRefusal(const UnpackResult& unpacked) const {
        const std::uint64_t needed = (unpacked.declaredBytes + kFreeSpaceMargin + kMebibyte - 1) / kMebibyte;
        const std::uint64_t free = unpacked.freeBytes / kMebibyte;
        return ToGbk(L"磁盘空间不足：安装需要") + std::to_string(needed) + ToGbk(L" MB，") +
               r_.installDir.substr(0, 2) + ToGbk(L" 可用") + std::to_string(free) + " MB";
    }

    bool WritePayload(const std::string& archive) const {
        HMODULE module = r_.payloadModule ? r_.payloadModule : ::GetModuleHandleA(nullptr);
        HRSRC resource = ::FindResourceA(module, MAKEINTRESOURCEA(kPayloadResourceId), kPayloadResourceType);
        const DWORD size = resource ? ::SizeofResource(module, resource) : 0;
        HGLOBAL loaded = size ? ::LoadResource(module, resource) : nullptr;
        const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
        if (!bytes) {
            const std::string text = ToGbk(L"加载资源文件 ") + archive + ToGbk(L" 失败！");
            Refuse(text, text, RunFailure::DamagedPayload);
            DeleteFileForce(archive);
            return false;
        }
        std::string error;
        if (!WriteBufferToFile(bytes, error, archive, size)) {
            const std::string text = ToGbk(L"释放资源文件 ") + archive + ToGbk(L" 失败，错误信息=") + error;
            Refuse(text, text);
            DeleteFileForce(archive);
            return false;
        }
        return true;
    }

    // Puts the staged entry into the folder by renames (the staging folder is on the
    // same volume, and copying and deleting trees of small files is slow); what cannot
    // be renamed is copied over what exists. The error number of the failure, 0 when
    // placed.
    static DWORD PlaceInto(const std::string& staging, const std::string& name, const std::string& folder) {
        const std::string source = staging + name;
        const std::string target = folder + name;
        if (!PathExistsReal(source, false)) return ERROR_FILE_NOT_FOUND;
        if (!PathExistsReal(target, false) && Rename(source, target)) return 0;
        if (PathExistsReal(source, true)) {
            if (MergeByRenames(source + "\\", target + "\\")) return 0;
            const DWORD renameError = ::GetLastError();
            if (COrmFile().CopyTree(source, folder)) return 0;
            return renameError ? renameError : ERROR_GEN_FAILURE;
        }
        // A single file is copied by hand: the shell reports success for a file it
        // could not overwrite (one held open by another program, for instance).
        if (Rename(source, target, MOVEFILE_REPLACE_EXISTING)) return 0;
        ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);  // an old read-only copy
        if (COrmFile().CopyFileBytes(source, target)) return 0;
        const DWORD error = ::GetLastError();
        return error ? error : ERROR_GEN_FAILURE;
    }

    static bool HasEveryProgram(const std::string& staging) {
        for (const char* program : kProgramFiles)
            if (!FileExistsReal(staging + program)) return false;
        return true;
    }

    // False when a program file could not be replaced.
    bool PlaceFiles(const std::string& staging) const {
        COrmFile files;
        CServiceCtrl services;
        const std::string& d = r_.installDir;
        // The watchdog first, so that it does not start the engine again meanwhile. A
        // service that does not stop in time is named in the log: the upgrade goes on,
        // and its old program may stay loaded.
        for (const char* service : {kWatchdogServiceName, kEngineServiceName})
            if (services.Stop(service) == CServiceCtrl::kStopTimedOut)
                Log(ToGbk(L"停止服务超时，服务仍在运行：") + service);
        // Programs, in place even while they still run.
        bool replaced = true;
        for (const char* program : kProgramFiles) {
            if (const DWORD error = PlaceProgram(staging + program, d + program)) {
                const std::string line = ToGbk(L"Copy失败：") + d + program + ToGbk(L"：") + UIntText(error);
                Log(line);
                Reason(line);
                replaced = false;
            }
        }
        // Web pages as a whole: pages only the old version had disappear.
        if (FileExistsReal(staging + "http\\index.html")) {
            files.DeleteTree(d + "http\\");
            ::Sleep(kAfterHttpDeleteMs);
        }
        if (PathExistsReal(staging + "http", false)) NoteUnplaced("http", PlaceInto(staging, "http", d));
        CreateFolderPath(d + "http\\");
        ::Sleep(kAfterTreeCopyMs);
        files.DeleteTree(staging + "http\\");
        // An existing configuration database is never touched.
        if (!FileExistsReal(d + "config\\config.db") && PathExistsReal(staging + "config", false))
            NoteUnplaced("config", PlaceInto(staging, "config", d));
        ::Sleep(kAfterTreeCopyMs);
        files.DeleteTree(staging + "config\\");
        PlaceRemainingMembers(staging);
        ::Sleep(kBeforeBatchMs);
        std::string batch = Unscrambled(scrambled::kUpgradeBatch);
        ReplaceAll("\\n", batch, "\n");
        RunBatchText(staging + "ormup_" + NowSecondsText() + ".bat", batch);
        ::Sleep(kAfterUpgradeBatchMs);
        StartWatchdogThenEngine(services);
        return replaced;
    }

    void PlaceRemainingMembers(const std::string& staging) const {
        std::vector<std::string> names;
        ListFolderNames("", names, staging);
        for (const std::string& name : names) {
            const std::string lower = LowerCopy(name);
            bool skip = false;
            for (const char* program : kProgramFiles) skip = skip || lower == LowerCopy(program);
            for (const char* own : kOwnRules) skip = skip || lower == own;
            for (const char* kept : kKeptWhenPresent)
                skip = skip || (lower == kept && PathExistsReal(r_.installDir + name, false));
            if (skip) continue;
            NoteUnplaced(name, PlaceInto(staging, name, r_.installDir));
        }
    }

    // A member that could not be placed is logged; the first one is remembered.
    void NoteUnplaced(const std::string& name, DWORD error) const {
        if (!error) return;
        const std::string line = ToGbk(L"升级文件失败：") + name + ToGbk(L"，err=") + UIntText(error);
        Log(line);
        if (firstUnplaced_.empty()) firstUnplaced_ = line;
    }

    const PlacementRequest& r_;
    mutable std::string firstUnplaced_;
};

}  // namespace

std::string StagingFolder(const std::string& installDir) {
    return installDir + "temp\\new_" + NowSecondsText() + "\\";
}

namespace {

// A real folder of this volume: not a junction or link that leads elsewhere.
bool IsPlainFolder(const std::string& path) {
    RedirectionOff redirection;
    const DWORD attributes = ::GetFileAttributesA(WithoutBackslash(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Another run in the same second, or a leftover of one, already has the plain name.
constexpr int kStagingNameAttempts = 10;

}  // namespace

std::string CreateFreshStagingFolder(const std::string& installDir) {
    const std::string temp = installDir + "temp\\";
    CreateFolderPath(temp);
    if (!IsPlainFolder(temp)) return std::string();
    const std::string plain = StagingFolder(installDir);
    for (int attempt = 0; attempt < kStagingNameAttempts; ++attempt) {
        const std::string folder =
            attempt == 0 ? plain : plain.substr(0, plain.size() - 1) + "_" + std::to_string(attempt) + "\\";
        RedirectionOff redirection;
        // Only a folder this call made is ours: one that exists already is never used.
        if (::CreateDirectoryA(folder.c_str(), nullptr)) return IsPlainFolder(folder) ? folder : std::string();
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}

PlacementResult UnpackAndPlacePayload(const PlacementRequest& request) { return Placement(request).Run(); }

PlacementMoveFunction placementMoveFile = &::MoveFileExA;
PlacementFlushFunction placementFlushFile = &::FlushFileBuffers;

namespace {

// The new program's bytes reach the disk before its name does: after a power loss the
// target is then the old program or the whole new one, never a name over lost data.
void FlushToDisk(const std::string& path) {
    RedirectionOff redirection;
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) placementFlushFile(file.get());
}

}  // namespace

DWORD PlaceProgram(const std::string& staged, const std::string& target) {
    if (!FileExistsReal(staged)) return ERROR_FILE_NOT_FOUND;
    FlushToDisk(staged);
    if (!FileExistsReal(target)) {
        if (Rename(staged, target, MOVEFILE_WRITE_THROUGH) || COrmFile().CopyFileBytes(staged, target)) return 0;
        const DWORD error = ::GetLastError();
        DeleteFileForce(target);  // a copy that stopped half-way is no program
        return error ? error : ERROR_GEN_FAILURE;
    }
    // An old leftover goes first; one that is itself still in use moves to a name of its own.
    const std::string old = target + ".del";
    if (FileExistsReal(old)) {
        DeleteFileForce(old);
        if (FileExistsReal(old)) ::Sleep(kAfterLeftoverDeleteMs);
        if (FileExistsReal(old)) Rename(old, target + "." + NowSecondsText() + ".del");
    }
    // A running program can be moved although it cannot be overwritten.
    if (!Rename(target, old, MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        return error ? error : ERROR_GEN_FAILURE;
    }
    if (Rename(staged, target, MOVEFILE_WRITE_THROUGH)) return 0;
    DWORD error = ::GetLastError();
    if (COrmFile().CopyFileBytes(staged, target)) return 0;
    if (const DWORD copyError = ::GetLastError()) error = copyError;
    // The new program could not be put in place: the old one goes back, so that an
    // engine is there whatever happens next.
    DeleteFileForce(target);
    Rename(old, target);
    return error ? error : ERROR_GEN_FAILURE;
}
