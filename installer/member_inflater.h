// Inflating a whole deflated member in one call, in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

struct libdeflate_decompressor;

// CRC-32 as zip records it.
std::uint32_t MemberCrc32(const void* data, std::size_t size);

// One per thread: the decompressor keeps its tables between calls.
class MemberInflater {
public:
    MemberInflater();
    ~MemberInflater();
    MemberInflater(const MemberInflater&) = delete;
    MemberInflater& operator=(const MemberInflater&) = delete;

    // Inflates the deflate stream in into this inflater's buffer. True only when it
    // inflates without error to exactly `declared` bytes; Data() then holds them.
    bool Inflate(const unsigned char* in, std::size_t inSize, std::size_t declared);
    const char* Data() const { return buffer_.get(); }

private:
    libdeflate_decompressor* decompressor_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // kept between members: allocated once for the largest
    std::size_t capacity_ = 0;
};

// libdeflate picks its code for this processor at the first call of each routine;
// called once before the workers start, no two threads make that choice together.
void PrepareInflaterCode();
