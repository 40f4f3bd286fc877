// Unpacking the payload archive below a base folder with minizip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Turns an archive member name into a relative path that cannot leave the base folder:
// without a drive prefix, without leading slashes, without anything up to the last
// ".." segment, with backslashes only. Empty when nothing usable is left.
std::string SanitizeMemberName(const std::string& name);

// True when Windows would take the (sanitized) path for something else than a plain
// file: a device name in any segment ("CON", "nul.txt", "COM1", "LPT1.log", ...), a
// stream (any ":"), characters no file name may hold, or a segment ending in a dot or
// a blank (which the system drops, so that the name would meet another one).
bool IsUnsafeMemberPath(const std::string& relativePath);

// A member that was not written, and why (a GBK text for the update log).
struct RejectedMember {
    std::string name;
    std::string reason;
};

struct UnpackResult {
    bool opened = false;           // false: the archive could not be opened or read
    bool spaceRefused = false;     // the declared sizes do not fit the base folder's volume; nothing written
    bool limitsRefused = false;    // more members or declared bytes than any payload of ours; nothing written
    std::uint64_t declaredBytes = 0;  // sum of the members' declared sizes
    std::uint64_t freeBytes = 0;      // free space of the base folder's volume before unpacking
    std::size_t filesWritten = 0;
    std::size_t workersUsed = 0;      // threads that wrote members side by side
    std::size_t membersSkipped = 0;
    std::vector<RejectedMember> rejected;  // each also counted in membersSkipped
};

// Our payload holds a few hundred members and well under 1 GiB; an archive beyond
// these bounds is not ours, and with them the free-space sum cannot wrap. 65535 is
// the member count of an archive without zip64 records.
constexpr std::uint64_t kMaxArchiveMembers = 65535;
constexpr std::uint64_t kMaxDeclaredBytes = 4ull * 1024 * 1024 * 1024;

// Room kept free beyond the declared sizes: the update log, the upgrade batch and the
// file system's own bookkeeping still need a little space after unpacking.
constexpr std::uint64_t kFreeSpaceMargin = 8ull * 1024 * 1024;

// Deflated members up to this size are inflated whole, in memory and in one call;
// larger ones stream through zlib a chunk at a time. Each worker holds at most one
// such member, so unpacking holds at most this much times the number of workers.
// Stored members are written straight from the archive, whatever their size.
constexpr std::uint64_t kWholeMemberLimit = 64ull * 1024 * 1024;

// Writes every member below baseFolder (folders created as needed, each file created
// new with the time recorded in the archive). Nothing is written when the archive is
// beyond the bounds above or the declared sizes and the margin exceed the free space.
// Only whole, intact members stay: one that is encrypted, packed by a method other
// than stored or deflated, damaged (its CRC or its length does not match what the
// archive declares), unreadable, unwritable, unsafely named, or whose path is taken
// already (a later duplicate, another spelling of an earlier name, or a file that was
// there before) is removed again, or never written, and listed as rejected. One whose
// entry cannot be read ends the loop. Which member goes where is decided in archive
// order before the first file is written; the files are then written by one worker
// per core (a handful at most), and every one of them has ended when this returns.
UnpackResult UnpackArchive(const std::string& archivePath, const std::string& baseFolder);
