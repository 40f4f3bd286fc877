#include "installer/member_inflater.h"

#include <new>

#include "libdeflate.h"

std::uint32_t MemberCrc32(const void* data, std::size_t size) { return libdeflate_crc32(0, data, size); }

MemberInflater::MemberInflater() : decompressor_(libdeflate_alloc_decompressor()) {}

MemberInflater::~MemberInflater() { libdeflate_free_decompressor(decompressor_); }

bool MemberInflater::Inflate(const unsigned char* in, std::size_t inSize, std::size_t declared) {
    if (!decompressor_) return false;
    if (declared > capacity_) {
        // Not zeroed: every byte is written by the inflation before it is used.
        buffer_.reset(new (std::nothrow) char[declared]);
        capacity_ = buffer_ ? declared : 0;
        if (!buffer_) return false;
    }
    // Without a place for the actual length, the call succeeds only when the stream
    // fills the buffer exactly: fewer bytes and more bytes are both errors.
    return libdeflate_deflate_decompress(decompressor_, in, inSize, buffer_.get(), declared, nullptr) ==
           LIBDEFLATE_SUCCESS;
}

void PrepareInflaterCode() {
    static const unsigned char kEmptyStoredBlock[] = {0x01, 0x00, 0x00, 0xFF, 0xFF};
    char none = 0;
    MemberCrc32(kEmptyStoredBlock, sizeof kEmptyStoredBlock);
    if (libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor()) {
        libdeflate_deflate_decompress(decompressor, kEmptyStoredBlock, sizeof kEmptyStoredBlock, &none, 0, nullptr);
        libdeflate_free_decompressor(decompressor);
    }
}
