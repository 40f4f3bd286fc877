// ReadWholeFile when the process has no room for the file's buffer, as in the 32-bit
// panel with an answer file near the 100 MiB limit: the address space is reserved (not
// committed) until no free region of a few MiB is left, and the read must come back as
// "could not read" instead of ending the program. Only a 32-bit address space can be
// filled so: under Wine, reserving the 128 TiB of a 64-bit one costs the machine
// gigabytes of page tables.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/unique_handle.h"
#include "support/test_support.h"

namespace {

constexpr SIZE_T kMiB = 1024 * 1024;
// Small allocations of the read itself (paths, the file handle) still find room.
constexpr SIZE_T kLeftRegions = 16 * kMiB;
constexpr SIZE_T kFileSize = 48 * kMiB;

// Reserves address space in ever smaller pieces until no free region of the floor's
// size is left; gives it all back when it goes.
class AddressSpaceSqueeze {
public:
    explicit AddressSpaceSqueeze(SIZE_T floor) {
        regions_.reserve(1 << 16);
        const SIZE_T top = SIZE_T(1) << 30;
        for (SIZE_T size = top; size >= floor; size /= 2) {
            while (regions_.size() < regions_.capacity()) {
                void* region = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (!region) break;
                regions_.push_back(region);
            }
        }
    }
    ~AddressSpaceSqueeze() {
        for (void* region : regions_) ::VirtualFree(region, 0, MEM_RELEASE);
    }
    AddressSpaceSqueeze(const AddressSpaceSqueeze&) = delete;
    AddressSpaceSqueeze& operator=(const AddressSpaceSqueeze&) = delete;

    static bool RoomFor(SIZE_T bytes) {
        void* region = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
        if (region) ::VirtualFree(region, 0, MEM_RELEASE);
        return region != nullptr;
    }

private:
    std::vector<void*> regions_;
};

bool WriteBigFile(const std::string& path, SIZE_T size) {
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    const std::string chunk(kMiB, 'x');
    for (SIZE_T done = 0; file && done < size; done += kMiB) {
        DWORD written = 0;
        if (!::WriteFile(file.get(), chunk.data(), static_cast<DWORD>(kMiB), &written, nullptr) || written != kMiB)
            return false;
    }
    return static_cast<bool>(file);
}

}  // namespace

TEST(ReadWholeFileNoRoom, NoRoomForTheBufferReadsAsCouldNotRead_InA32BitProcessOnly) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit address space cannot be filled; the i686 build runs this";
    testing_support::ScratchFolder dir;
    const std::string path = dir / "_panel.db";
    ASSERT_TRUE(WriteBigFile(path, kFileSize));
    std::string output = "untouched";
    {
        AddressSpaceSqueeze squeeze(kLeftRegions);
        ASSERT_FALSE(AddressSpaceSqueeze::RoomFor(kFileSize)) << "the squeeze left room for the buffer";
        EXPECT_EQ(ReadWholeFile(output, path), 0u);
    }
    EXPECT_EQ(output, "untouched");
    // With room again the same file reads: the refusal was the missing room's doing.
    EXPECT_EQ(ReadWholeFile(output, path), kFileSize);
    EXPECT_EQ(output.size(), kFileSize);
}
