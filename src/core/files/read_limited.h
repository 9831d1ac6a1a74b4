#pragma once
// Reading a whole file with a size limit: a file above the limit is refused, and never more than
// limit + 1 bytes are read (the file may grow while it is read).

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

struct ReadFailure {
    bool too_large = false;  // the file holds more than the limit
    std::error_code error;   // otherwise: why it could not be read
};

Result<std::string, ReadFailure> read_limited(const std::filesystem::path& file, std::uint64_t limit);

// read_limited of a file in a folder the player picked, where a named pipe, socket or device is
// refused at once (not_a_regular_file(), core/files/file_handle.h) rather than waited on.
Result<std::string, ReadFailure> read_limited_regular(const std::filesystem::path& file, std::uint64_t limit);

// Reads a whole file without a limit.
Result<std::string, std::error_code> read_file(const std::filesystem::path& file);

// The whole file; bytes that are not UTF-8 fail with std::errc::illegal_byte_sequence.
Result<std::string, std::error_code> read_utf8_file(const std::filesystem::path& file);

}  // namespace tallowbox
