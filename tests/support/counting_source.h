#pragma once
// A byte source that counts what is read through it: what a reader of images costs, seen without
// timing it.

#include <cstdint>
#include <span>

#include "discovery/pe_layout.h"

namespace tallowbox::testing {

class CountingByteSource final : public ByteSource {
public:
    explicit CountingByteSource(const ByteSource& inner) : inner_(inner) {}
    std::uint64_t size() const override { return inner_.size(); }
    bool read_at(std::uint64_t offset, std::span<std::byte> out) const override {
        bytes_read_ += out.size();
        return inner_.read_at(offset, out);
    }
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    const ByteSource& inner_;
    mutable std::uint64_t bytes_read_ = 0;
};

}  // namespace tallowbox::testing
