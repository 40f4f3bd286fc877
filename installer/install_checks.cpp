#include "installer/install_checks.h"

#include <windows.h>

#include <cctype>
#include <cstring>

#include "foundation/files.h"
#include "foundation/ini_reader.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "installer/install_mode.h"
#include "installer/install_pending.h"

namespace {

// Characters the command interpreter gives a meaning, and those no plain folder name
// holds (wildcards, quotes, stream separators, control characters).
bool IsUnplainCharacter(unsigned char c) {
    static const char kUnplain[] = "&|^%!()<>\"*?:;,=`";
    return c < 0x20 || std::strchr(kUnplain, c) != nullptr;
}

// One piece between backslashes: not empty, not "." or "..", no short name ("~"), and
// nothing the file system would drop (trailing dots and blanks).
bool IsPlainSegment(const std::string& segment) {
    if (segment.empty() || segment.find('~') != std::string::npos) return false;
    if (segment.back() == '.' || segment.back() == ' ') return false;
    for (unsigned char c : segment)
        if (IsUnplainCharacter(c)) return false;
    return true;
}

// "X:\" followed by plain segments, each ended by a backslash except perhaps the last;
// a bare "X:" stands for the drive's root (the product folder is added to it).
bool IsPlainAbsolutePath(const std::string& path) {
    const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (!drive) return false;
    if (path.size() == 2) return true;
    if (path[2] != '\\') return false;
    size_t start = 3;
    while (start < path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (!IsPlainSegment(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// The system's own reading of the path is the text itself (no device name, nothing
// dropped or resolved).
bool IsItsOwnFullPath(const std::string& path) {
    if (path.size() == 2) return true;
    char full[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH && path == full;
}

}  // namespace

std::string RecordedPathRefusal(const std::string& path) {
    const std::string again = ToGbk(L"，请重新选择。");
    if (HasDoubleByteText(path)) return ToGbk(L"暂不用支持安装到中文路径：") + path + again;
    if (path.find(':') != 1 || path.find('/') != std::string::npos)
        return ToGbk(L"路径格式不正确：") + path + again;
    if (path.find(' ') != std::string::npos) return ToGbk(L"安装路径不能含有空格：") + path + again;
    return std::string();
}

std::string PathRefusal(const std::string& path) {
    const std::string earlier = RecordedPathRefusal(path);
    if (!earlier.empty()) return earlier;
    // A folder is a plain absolute path: it is later joined with file names, handed to
    // the interpreter and emptied by the uninstall, so it must mean what it says.
    if (!IsPlainAbsolutePath(path) || !IsItsOwnFullPath(path))
        return ToGbk(L"路径格式不正确：") + path + ToGbk(L"，请重新选择。");
    return std::string();
}

std::string WithProductFolder(const std::string& path) {
    if (path.find(kProductTag) != std::string::npos) return path;
    std::string result = path + "\\" + NewProductFolderName() + "\\";
    ReplaceAll("\\\\", result, "\\");
    return result;
}

std::string FileInFolder(const std::string& path, const std::string& name) {
    std::string result = path + "\\" + name;
    ReplaceAll("\\\\", result, "\\");
    return result;
}

bool EngineProgramThere(const std::string& path) {
    // The replacement moves the old program aside and then copies the new one in; a
    // run ended between the two is still an installation with a configuration, and
    // treating it as new would set the engine up afresh.
    return FileExistsReal(FileInFolder(path, kEngineProgramFile)) ||
           FileExistsReal(FileInFolder(path, std::string(kEngineProgramFile) + ".del"));
}

std::string InstalledVersionIn(const std::string& folder) {
    CIniReader cache;
    cache.SetFile(FileInFolder(folder, "config\\cache.ini"));
    return cache.ReadString("curr_version", UpperCopy(kProductTag));
}

bool IsAcceptableVersion(const std::string& installedVersion) {
    return installedVersion == kProductVersion || IsNewerVersion(kProductVersion, installedVersion);
}

EarlierInstallation ExamineEarlierInstallation() {
    EarlierInstallation found;
    const std::string record = InstallRecordPath();
    if (!FileExistsReal(record)) return found;
    found.recordFound = true;
    CIniReader ini;
    ini.SetFile(record);
    const std::string folder = ini.ReadString("apppath", kProductTag);
    found.version = InstalledVersionIn(folder);
    found.acceptable = IsAcceptableVersion(found.version);
    found.upgrade = found.acceptable && !found.version.empty() && EngineProgramThere(folder) &&
                    !IsNewInstallationPending(folder);
    return found;
}

std::string UpgradeQuestion(const std::string& installedVersion) {
    return ToGbk(L"当前已经安装了版本V") + installedVersion + ToGbk(L"，继续安装V") + kProductVersion +
           ToGbk(L"吗？\r\n升级安装将不会丢失既有的配置信息。");
}

std::string NewerVersionRefusal(const std::string& installedVersion) {
    return ToGbk(L"当前系统已经安装过更新的版本：") + installedVersion + ToGbk(L"，无法升级到更陈旧的版本。");
}

std::string SingleHostRefusal() {
    return ToGbk(L"指定目录已存在Orm·防入侵系统文件，无法安装到此目录，\r\n请重新选择安装目录。");
}

std::string InstallQuestion(const std::string& path, bool engineThere) {
    if (engineThere)
        return ToGbk(L"指定目录已存在防入侵集群系统的相关文件，确定安装") + ProductName() + ToGbk(L"到[") + path +
               ToGbk(L"]吗？");
    return ToGbk(L"确定安装") + ProductName() + ToGbk(L"到[") + path + ToGbk(L"]吗？\r\n注意：卸载时会删除该目录下的文件。");
}
