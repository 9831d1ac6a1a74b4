#pragma once
// What a reader of an untrusted file may still read from it or keep of it. Each byte is paid for
// before it is read or allocated, so a crafted file is refused before it costs more than the
// reader granted, whatever its headers and tables claim.

#include <cstdint>

namespace tallowbox {

class ReadBudget {
public:
    explicit ReadBudget(std::uint64_t allowance) : left_(allowance) {}

    // False, for good, once `bytes` is more than what is left.
    bool spend(std::uint64_t bytes) {
        if (spent_out_ || bytes > left_) {
            spent_out_ = true;
            return false;
        }
        left_ -= bytes;
        return true;
    }
    // Grants `bytes` more, once the reader knows what the next step needs and has checked it.
    void allow(std::uint64_t bytes) { left_ += bytes; }
    bool spent_out() const { return spent_out_; }

private:
    std::uint64_t left_;
    bool spent_out_ = false;
};

}  // namespace tallowbox
