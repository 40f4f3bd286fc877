#include "installer/payload_archive.h"

#include <windows.h>

#include <set>
#include <vector>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "foundation/wow64_fs_guard.h"
#include "unzip.h"  // before iowin32.h, which needs zlib's declarations
#include "iowin32.h"

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;
constexpr unsigned long kUtf8NameFlag = 1u << 11;   // general-purpose bit 11: the name is UTF-8
constexpr unsigned long kEncryptedFlag = 1u << 0;   // general-purpose bit 0: the data is encrypted

struct ZipCloser {
    using pointer = unzFile;
    static unzFile Invalid() noexcept { return nullptr; }
    static void Close(unzFile file) noexcept { unzClose(file); }
};
using UniqueZip = UniqueHandle<ZipCloser>;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Archives made by newer tools mark UTF-8 names; everything else is in the system code page.
std::string NameInSystemCodePage(const char* raw, unsigned long flags) {
    if (!(flags & kUtf8NameFlag)) return raw;
    int size = ::MultiByteToWideChar(CP_UTF8, 0, raw, -1, nullptr, 0);
    if (size <= 0) return raw;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, raw, -1, wide.data(), size);
    return CStringUtil().WideToMulti(wide);
}

FILETIME ArchiveTime(unsigned long dosDate) {
    FILETIME local{}, utc{};
    ::DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &local);
    ::LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

// Always a new file: whatever is already at the path (a member written before under
// another spelling of its name, a link planted in the folder) is never written through.
UniqueFile CreateNewFile(const std::string& path) {
    return UniqueFile(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
}

// Stored and deflated are the methods whose CRC and length the library checks; a
// member claiming another method would be handed out raw, unchecked.
bool IsCheckedMethod(unsigned long method) { return method == 0 || method == Z_DEFLATED; }

std::string Gbk(const wchar_t* text) { return ToGbk(text); }

// Copies the current member into path. Empty on success; otherwise the reason, and
// nothing of the member is left at path.
std::string WriteCurrentMember(unzFile zip, const std::string& path, const unz_file_info64& info,
                               std::vector<char>& buffer) {
    if (info.flag & kEncryptedFlag) return Gbk(L"已加密");
    if (!IsCheckedMethod(info.compression_method)) return Gbk(L"压缩方式不支持");
    if (unzOpenCurrentFile(zip) != UNZ_OK) return Gbk(L"无法读取");
    bool closed = false;
    ScopeExit closeMember([zip, &closed] {
        if (!closed) unzCloseCurrentFile(zip);
    });
    std::string reason;
    {
        UniqueFile file = CreateNewFile(path);
        if (!file) return ::GetLastError() == ERROR_FILE_EXISTS ? Gbk(L"名称重复") : Gbk(L"无法写入");
        std::uint64_t written = 0;
        while (reason.empty()) {
            const int read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (read < 0) {
                reason = read == UNZ_CRCERROR ? Gbk(L"校验失败") : Gbk(L"数据损坏");
                break;
            }
            if (read == 0) break;
            written += static_cast<unsigned>(read);
            // minizip stops at the declared size itself; this guard keeps that promise
            // whatever the library does with a member that inflates further.
            if (written > info.uncompressed_size) {
                reason = Gbk(L"超出声明大小");
                break;
            }
            DWORD done = 0;
            if (!::WriteFile(file.get(), buffer.data(), static_cast<DWORD>(read), &done, nullptr) ||
                done != static_cast<DWORD>(read))
                reason = Gbk(L"无法写入");
        }
        // A cut member ends early without an error from the reads, and its CRC is
        // only checked once all declared bytes came, so both are tested here.
        if (reason.empty() && written != info.uncompressed_size) reason = Gbk(L"数据不完整");
        closed = true;
        if (unzCloseCurrentFile(zip) != UNZ_OK && reason.empty()) reason = Gbk(L"校验失败");
        if (reason.empty()) {
            const FILETIME time = ArchiveTime(info.dosDate);
            ::SetFileTime(file.get(), nullptr, nullptr, &time);
            return reason;
        }
    }
    ::DeleteFileA(path.c_str());
    return reason;
}

// A device name in one path segment: the part before the first dot, blanks at its
// end ignored, compared without letter case.
bool IsDeviceName(const std::string& segment) {
    std::string base = LowerCopy(segment.substr(0, segment.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (const char* device : kDevices)
        if (base == device) return true;
    // COM0 to COM9 and LPT0 to LPT9.
    return base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

std::uint64_t FreeBytesOf(const std::string& folder) {
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart;
}

}  // namespace

std::string SanitizeMemberName(const std::string& name) {
    std::string path = name;
    // A drive prefix, then leading slashes.
    if (path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]))) path.erase(0, 2);
    size_t lead = 0;
    while (lead < path.size() && IsSeparator(path[lead])) ++lead;
    path.erase(0, lead);
    // Everything up to and including the last "..": a ".." segment anywhere (also a
    // leading "../", which has no slash before it) could climb out of the base folder.
    std::vector<std::string> segments;
    std::string segment;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (segment == "..") {
                segments.clear();
            } else if (!segment.empty() && segment != ".") {
                segments.push_back(segment);
            }
            segment.clear();
        } else {
            segment += path[i];
        }
    }
    std::string clean;
    for (const std::string& s : segments) clean += (clean.empty() ? "" : "\\") + s;
    return clean;
}

bool IsUnsafeMemberPath(const std::string& relativePath) {
    std::string segment;
    for (size_t i = 0; i <= relativePath.size(); ++i) {
        const bool end = i == relativePath.size() || relativePath[i] == '\\';
        if (!end) {
            const unsigned char c = static_cast<unsigned char>(relativePath[i]);
            // A lead byte of the system code page takes the next byte with it: that one
            // may look like "\" or ":" without being one.
            if (::IsDBCSLeadByte(c) && i + 1 < relativePath.size()) {
                segment += relativePath[i];
                segment += relativePath[++i];
                continue;
            }
            if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
                c == '/')
                return true;
            segment += relativePath[i];
            continue;
        }
        if (segment.empty()) return true;
        if (segment.back() == '.' || segment.back() == ' ') return true;
        if (IsDeviceName(segment)) return true;
        segment.clear();
    }
    return false;
}

UnpackResult UnpackArchive(const std::string& archivePath, const std::string& baseFolder) {
    UnpackResult result;
    std::string base = baseFolder;
    if (base.empty() || base.back() != '\\') base += '\\';
    if (!PathExistsReal(base, true)) return result;

    RedirectionOff redirection;
    zlib_filefunc64_def io{};
    fill_win32_filefunc64A(&io);
    UniqueZip zip(unzOpen2_64(archivePath.c_str(), &io));
    if (!zip) return result;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) return result;
    result.opened = true;

    // What the archive says it will need, against what the volume has, before the
    // first byte is written: a payload that cannot fit leaves no partial files.
    // Both sums are bounded, so neither can wrap.
    if (global.number_entry > kMaxArchiveMembers) {
        result.limitsRefused = true;
        return result;
    }
    int status = unzGoToFirstFile(zip.get());
    for (ZPOS64_T i = 0; i < global.number_entry && status == UNZ_OK; ++i, status = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (info.uncompressed_size > kMaxDeclaredBytes - result.declaredBytes) {
            result.limitsRefused = true;
            return result;
        }
        result.declaredBytes += info.uncompressed_size;
    }
    result.freeBytes = FreeBytesOf(base);
    if (result.declaredBytes + kFreeSpaceMargin > result.freeBytes) {
        result.spaceRefused = true;
        return result;
    }

    std::vector<char> buffer(kReadChunk);
    std::string lastFolder;  // most members share their folder with the one before
    // Lower-cased paths already taken: the first member of a name wins, so a later one
    // can never replace a member that was written (and checked) before it.
    std::set<std::string> taken;
    auto reject = [&result](const std::string& name, const std::string& reason) {
        result.rejected.push_back({name, reason});
        ++result.membersSkipped;
    };
    status = unzGoToFirstFile(zip.get());
    for (ZPOS64_T i = 0; i < global.number_entry && status == UNZ_OK; ++i, status = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        char raw[MAX_PATH * 2] = {};
        if (unzGetCurrentFileInfo64(zip.get(), &info, raw, sizeof raw - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        const std::string rawName = NameInSystemCodePage(raw, info.flag);
        const std::string relative = SanitizeMemberName(rawName);
        if (relative.empty()) continue;
        if (IsUnsafeMemberPath(relative)) {
            reject(rawName, Gbk(L"文件名无效"));
            continue;
        }
        const std::string path = base + relative;
        const bool isFolder = IsSeparator(rawName.back());
        const std::string folder = isFolder ? path : path.substr(0, path.find_last_of('\\'));
        if (folder != lastFolder) {
            CreateFolderPath(folder);
            lastFolder = folder;
        }
        if (isFolder) continue;
        if (!taken.insert(LowerCopy(relative)).second) {
            reject(rawName, Gbk(L"名称重复"));
            continue;
        }
        const std::string reason = WriteCurrentMember(zip.get(), path, info, buffer);
        if (reason.empty()) {
            ++result.filesWritten;
        } else {
            reject(rawName, reason);
        }
    }
    return result;
}
