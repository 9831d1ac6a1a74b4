#pragma once
// What a reader of images costs on one input: every byte it reads through the source and every
// byte allocated on this thread meanwhile, freed or not. The fuzz targets are built with
// AddressSanitizer, whose allocator calls the hook below on every allocation.

#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <span>

#include "discovery/pe_layout.h"

namespace fuzz {

inline thread_local std::uint64_t allocated_bytes = 0;

inline void count_allocation(const volatile void*, std::size_t size) { allocated_bytes += size; }
inline void count_release(const volatile void*) {}
[[maybe_unused]] inline const int allocation_hooks = __sanitizer_install_malloc_and_free_hooks(count_allocation,
                                                                                               count_release);

class ImageReadCost final : public tallowbox::ByteSource {
public:
    explicit ImageReadCost(std::span<const std::uint8_t> input)
        : bytes_(std::as_bytes(input)), allocated_at_start_(allocated_bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read_at(std::uint64_t offset, std::span<std::byte> out) const override {
        read_ += out.size();
        return bytes_.read_at(offset, out);
    }
    // Bytes read and allocated since the count began.
    std::uint64_t bytes() const { return read_ + (allocated_bytes - allocated_at_start_); }

private:
    tallowbox::MemoryByteSource bytes_;
    std::uint64_t allocated_at_start_;
    mutable std::uint64_t read_ = 0;
};

}  // namespace fuzz
