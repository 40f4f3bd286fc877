#include "installer/payload_archive.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "foundation/wow64_fs_guard.h"
#include "installer/member_inflater.h"
#include "installer/worker_pool.h"
#include "unzip.h"  // before iowin32.h, which needs zlib's declarations
#include "iowin32.h"

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;
// One WriteFile takes less than 4 GiB; members held in memory go out in pieces of this.
constexpr std::uint64_t kWriteChunk = 16 * 1024 * 1024;
constexpr unsigned long kUtf8NameFlag = 1u << 11;   // general-purpose bit 11: the name is UTF-8
constexpr unsigned long kEncryptedFlag = 1u << 0;   // general-purpose bit 0: the data is encrypted

struct ZipCloser {
    using pointer = unzFile;
    static unzFile Invalid() noexcept { return nullptr; }
    static void Close(unzFile file) noexcept { unzClose(file); }
};
using UniqueZip = UniqueHandle<ZipCloser>;

inline void UnmapView(const void* view) noexcept { ::UnmapViewOfFile(view); }
using UniqueView = UniqueHandle<HandleTraits<const void*, nullptr, UnmapView>>;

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

// The form under which the file system compares a name: "Ж.txt" and "ж.txt" are one
// file to Windows, whatever the code page's idea of letter case.
std::wstring NameKey(const std::string& relative) {
    const int size = ::MultiByteToWideChar(CP_ACP, 0, relative.data(), static_cast<int>(relative.size()), nullptr, 0);
    if (size <= 0) return std::wstring(relative.begin(), relative.end());
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, relative.data(), static_cast<int>(relative.size()), wide.data(), size);
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return wide;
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

// The whole archive file, read-only, in this process's memory: minizip reads the
// directory and the headers from it, and workers take the bytes of their members from
// it, without a system call for each (every read of a file costs a trip to the Wine
// server, and the directory alone is thousands of small reads). Empty when the file
// cannot be mapped (a 32-bit process without that much free address space, say): the
// archive is then read as a file, and every member streams through zlib.
class MappedArchive {
public:
    explicit MappedArchive(const std::string& path) {
        UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER size{};
        if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0) return;
        if (static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) return;
        UniqueHandleKernel mapping(::CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        if (!mapping) return;
        view_.reset(::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
        if (view_) size_ = static_cast<std::uint64_t>(size.QuadPart);
    }
    // The bytes [offset, offset + count) of the file; null when they are not all in it.
    const unsigned char* Bytes(std::uint64_t offset, std::uint64_t count) const {
        if (!view_ || offset > size_ || count > size_ - offset) return nullptr;
        return static_cast<const unsigned char*>(view_.get()) + offset;
    }
    std::uint64_t Size() const { return size_; }
    bool Usable() const { return static_cast<bool>(view_); }

private:
    UniqueView view_;  // the view keeps the mapping and the file alive by itself
    std::uint64_t size_ = 0;
};

// Minizip's file functions over a mapped archive: a stream is a read position.
struct MemoryStream {
    const MappedArchive* archive;
    std::uint64_t at;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int) {
    return new (std::nothrow) MemoryStream{static_cast<const MappedArchive*>(opaque), 0};
}

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    MemoryStream& s = *static_cast<MemoryStream*>(stream);
    const std::uint64_t count = std::min<std::uint64_t>(size, s.archive->Size() - s.at);
    if (count) std::memcpy(buffer, s.archive->Bytes(s.at, count), static_cast<std::size_t>(count));
    s.at += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->at; }

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    MemoryStream& s = *static_cast<MemoryStream*>(stream);
    const std::uint64_t size = s.archive->Size();
    const std::uint64_t from = origin == ZLIB_FILEFUNC_SEEK_CUR ? s.at : origin == ZLIB_FILEFUNC_SEEK_END ? size : 0;
    // minizip only seeks forward from the start, the current place or the end.
    if (offset > size || from > size - offset) return -1;
    s.at = from + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf stream) {
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf) { return 0; }

// A reader of the archive of its own: over the mapped bytes when there are any,
// otherwise over the file.
UniqueZip OpenArchive(const std::string& archivePath, const MappedArchive& archive) {
    zlib_filefunc64_def io{};
    if (archive.Usable()) {
        io = {OpenMemory, ReadMemory, WriteMemory, TellMemory, SeekMemory, CloseMemory, ErrorMemory,
              const_cast<MappedArchive*>(&archive)};
    } else {
        fill_win32_filefunc64A(&io);
    }
    return UniqueZip(unzOpen2_64(archivePath.c_str(), &io));
}

// Copies the current member into path through zlib, a chunk at a time. Empty on
// success; otherwise the reason, and nothing of the member is left at path.
std::string StreamCurrentMember(unzFile zip, const std::string& path, const unz_file_info64& info,
                                std::vector<char>& buffer) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return ToGbk(L"无法读取");
    bool closed = false;
    ScopeExit closeMember([zip, &closed] {
        if (!closed) unzCloseCurrentFile(zip);
    });
    std::string reason;
    {
        UniqueFile file = CreateNewFile(path);
        if (!file) return ::GetLastError() == ERROR_FILE_EXISTS ? ToGbk(L"名称重复") : ToGbk(L"无法写入");
        std::uint64_t written = 0;
        while (reason.empty()) {
            const int read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (read < 0) {
                reason = read == UNZ_CRCERROR ? ToGbk(L"校验失败") : ToGbk(L"数据损坏");
                break;
            }
            if (read == 0) break;
            written += static_cast<unsigned>(read);
            // minizip stops at the declared size itself; this guard keeps that promise
            // whatever the library does with a member that inflates further.
            if (written > info.uncompressed_size) {
                reason = ToGbk(L"超出声明大小");
                break;
            }
            DWORD done = 0;
            if (!::WriteFile(file.get(), buffer.data(), static_cast<DWORD>(read), &done, nullptr) ||
                done != static_cast<DWORD>(read))
                reason = ToGbk(L"无法写入");
        }
        // A cut member ends early without an error from the reads, and its CRC is
        // only checked once all declared bytes came, so both are tested here.
        if (reason.empty() && written != info.uncompressed_size) reason = ToGbk(L"数据不完整");
        closed = true;
        if (unzCloseCurrentFile(zip) != UNZ_OK && reason.empty()) reason = ToGbk(L"校验失败");
        if (reason.empty()) {
            const FILETIME time = ArchiveTime(info.dosDate);
            ::SetFileTime(file.get(), nullptr, nullptr, &time);
            return reason;
        }
    }
    ::DeleteFileA(path.c_str());
    return reason;
}

// Writes bytes that were checked already to a new file at path. Empty on success;
// otherwise the reason, and nothing is left at path.
std::string WriteCheckedBytes(const std::string& path, const char* data, std::uint64_t size,
                              unsigned long dosDate) {
    {
        UniqueFile file = CreateNewFile(path);
        if (!file) return ::GetLastError() == ERROR_FILE_EXISTS ? ToGbk(L"名称重复") : ToGbk(L"无法写入");
        bool written = true;
        for (std::uint64_t done = 0; written && done < size;) {
            const DWORD piece = static_cast<DWORD>(std::min(kWriteChunk, size - done));
            DWORD wrote = 0;
            written = ::WriteFile(file.get(), data + done, piece, &wrote, nullptr) && wrote == piece;
            done += piece;
        }
        if (written) {
            const FILETIME time = ArchiveTime(dosDate);
            ::SetFileTime(file.get(), nullptr, nullptr, &time);
            return std::string();
        }
    }
    ::DeleteFileA(path.c_str());
    return ToGbk(L"无法写入");
}

// A member found in the archive's directory, with where it will be written.
struct Member {
    std::string rawName;
    unz_file_info64 info{};
    unz64_file_pos position{};
    std::string path;      // empty: not to be written (a folder, a refused or an empty name)
    std::string reason;    // why the member was refused; set before or by the workers
    bool written = false;
};

// What one worker owns: its own reader of the archive, its inflater and its buffer.
class MemberWriter {
public:
    MemberWriter(UniqueZip zip, const MappedArchive& archive) : zip_(std::move(zip)), archive_(archive) {}
    explicit operator bool() const { return static_cast<bool>(zip_); }

    // Empty on success; otherwise why the member was not written.
    std::string Write(const Member& member) {
        const unz_file_info64& info = member.info;
        if (info.flag & kEncryptedFlag) return ToGbk(L"已加密");
        if (!IsCheckedMethod(info.compression_method)) return ToGbk(L"压缩方式不支持");
        if (unzGoToFilePos64(zip_.get(), &member.position) != UNZ_OK) return ToGbk(L"无法读取");
        std::string reason;
        if (WriteWhole(member, reason)) return reason;
        if (chunk_.empty()) chunk_.resize(kReadChunk);
        return StreamCurrentMember(zip_.get(), member.path, info, chunk_);
    }

private:
    // The member in one piece: its bytes straight from the mapped archive, inflated in
    // one call when deflated, checked against the declared size and CRC before a file
    // is created. False when the member needs the streaming way: too large to hold,
    // not in the mapped file, or not intact (the streaming way then names the fault
    // exactly as it always has).
    bool WriteWhole(const Member& member, std::string& reason) {
        const unz_file_info64& info = member.info;
        if (!archive_.Usable()) return false;
        int method = 0, level = 0;
        if (unzOpenCurrentFile2(zip_.get(), &method, &level, 1) != UNZ_OK) return false;
        const ZPOS64_T start = unzGetCurrentFileZStreamPos64(zip_.get());
        unzCloseCurrentFile(zip_.get());
        const unsigned char* in = archive_.Bytes(start, info.compressed_size);
        if (!in) return false;
        const char* data = nullptr;
        if (method == 0) {
            if (info.compressed_size != info.uncompressed_size) return false;
            data = reinterpret_cast<const char*>(in);
        } else {
            if (info.uncompressed_size > kWholeMemberLimit) return false;
            if (!inflater_.Inflate(in, static_cast<std::size_t>(info.compressed_size),
                                   static_cast<std::size_t>(info.uncompressed_size)))
                return false;
            data = inflater_.Data();
        }
        if (MemberCrc32(data, static_cast<std::size_t>(info.uncompressed_size)) != info.crc) return false;
        reason = WriteCheckedBytes(member.path, data, info.uncompressed_size, info.dosDate);
        return true;
    }

    UniqueZip zip_;
    const MappedArchive& archive_;
    MemberInflater inflater_;
    std::vector<char> chunk_;
};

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


namespace {

// Reads the archive's directory: every member up to the first entry that cannot be
// read. False when the archive is beyond the bounds of any payload of ours.
bool ReadDirectory(unzFile zip, std::uint64_t count, std::vector<Member>& members, std::uint64_t& declared) {
    if (count > kMaxArchiveMembers) return false;
    members.reserve(static_cast<std::size_t>(count));
    int status = unzGoToFirstFile(zip);
    for (std::uint64_t i = 0; i < count && status == UNZ_OK; ++i, status = unzGoToNextFile(zip)) {
        Member member;
        char raw[MAX_PATH * 2] = {};
        if (unzGetCurrentFileInfo64(zip, &member.info, raw, sizeof raw - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (unzGetFilePos64(zip, &member.position) != UNZ_OK) break;
        // Both sums are bounded, so neither can wrap.
        if (member.info.uncompressed_size > kMaxDeclaredBytes - declared) return false;
        declared += member.info.uncompressed_size;
        member.rawName = NameInSystemCodePage(raw, member.info.flag);
        members.push_back(std::move(member));
    }
    return true;
}

// Decides, in archive order and before any file is written, which member goes where:
// names are checked, folders made, and of several members for one path only the
// first is kept, so the result does not depend on which worker finishes first.
void PlanMembers(const std::string& base, std::vector<Member>& members) {
    std::string lastFolder;  // most members share their folder with the one before
    std::set<std::wstring> files;    // paths taken by a file
    for (Member& member : members) {
        const std::string relative = SanitizeMemberName(member.rawName);
        if (relative.empty()) continue;
        if (IsUnsafeMemberPath(relative)) {
            member.reason = ToGbk(L"文件名无效");
            continue;
        }
        const bool isFolder = IsSeparator(member.rawName.back());
        // A folder cannot be made where an earlier member's file goes.
        const std::size_t lastSeparator = relative.find_last_of('\\');
        const std::string parent = isFolder ? relative
                                            : (lastSeparator == std::string::npos ? "" : relative.substr(0, lastSeparator));
        bool blocked = false;
        for (std::size_t end = 0; !blocked && end != std::string::npos && !parent.empty();) {
            end = parent.find('\\', end + 1);
            blocked = files.count(NameKey(parent.substr(0, end))) != 0;
        }
        if (blocked) {
            if (!isFolder) member.reason = ToGbk(L"无法写入");
            continue;
        }
        const std::string folder = base + parent;
        if (folder != lastFolder) {
            CreateFolderPath(folder);
            lastFolder = folder;
        }
        if (isFolder) continue;
        if (!files.insert(NameKey(relative)).second) {
            member.reason = ToGbk(L"名称重复");
            continue;
        }
        member.path = base + relative;
    }
}

// Writes every planned member on a few workers. The largest members go first, so that
// no worker is left with a big one while the others have finished.
// Returns the number of workers that wrote.
std::size_t WriteMembers(const std::string& archivePath, const MappedArchive& archive, UniqueZip zip,
                         std::vector<Member>& members) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (!members[i].path.empty()) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&members](std::size_t a, std::size_t b) {
        return members[a].info.uncompressed_size > members[b].info.uncompressed_size;
    });
    PrepareInflaterCode();
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> writing{0};
    RunOnWorkers(WorkerCount(order.size()), [&](std::size_t worker) {
        // File-system redirection is switched per thread.
        RedirectionOff redirection;
        // The caller's reader serves the first worker; each other one opens its own,
        // and one that cannot leaves its share to the others.
        MemberWriter writer(worker == 0 ? std::move(zip) : OpenArchive(archivePath, archive), archive);
        if (!writer) return;
        ++writing;
        for (std::size_t at = next++; at < order.size(); at = next++) {
            Member& member = members[order[at]];
            member.reason = writer.Write(member);
            member.written = member.reason.empty();
        }
    });
    return writing;
}

}  // namespace

UnpackResult UnpackArchive(const std::string& archivePath, const std::string& baseFolder) {
    UnpackResult result;
    const std::string base = WithBackslash(baseFolder);
    if (!PathExistsReal(base, true)) return result;

    RedirectionOff redirection;
    const MappedArchive archive(archivePath);
    UniqueZip zip = OpenArchive(archivePath, archive);
    if (!zip) return result;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) return result;
    result.opened = true;

    // What the archive says it will need, against what the volume has, before the
    // first byte is written: a payload that cannot fit leaves no partial files.
    std::vector<Member> members;
    if (!ReadDirectory(zip.get(), global.number_entry, members, result.declaredBytes)) {
        result.limitsRefused = true;
        return result;
    }
    result.freeBytes = FreeBytesOf(base);
    if (result.declaredBytes + kFreeSpaceMargin > result.freeBytes) {
        result.spaceRefused = true;
        return result;
    }

    PlanMembers(base, members);
    result.workersUsed = WriteMembers(archivePath, archive, std::move(zip), members);
    for (const Member& member : members) {
        if (member.written) {
            ++result.filesWritten;
        } else if (!member.reason.empty()) {
            result.rejected.push_back({member.rawName, member.reason});
            ++result.membersSkipped;
        }
    }
    return result;
}
