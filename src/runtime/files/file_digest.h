#pragma once
// SHA-256 of a file, read in blocks and never held whole. The operating system's error of
// opening or reading is returned untouched: each caller turns it into its own failure.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/result.h"

namespace tallowbox::runtime {

// 64 lower-case hexadecimal digits.
Result<std::string, std::error_code> sha256_file_in_blocks(const std::filesystem::path& file, std::size_t block_size);

inline Result<std::string, std::error_code> sha256_bepinex_file(const std::filesystem::path& file) {
    return sha256_file_in_blocks(file, 8 * 1024);
}
inline Result<std::string, std::error_code> sha256_catalog_file(const std::filesystem::path& file) {
    return sha256_file_in_blocks(file, 64 * 1024);
}
inline Result<std::string, std::error_code> sha256_runtime_file(const std::filesystem::path& file) {
    return sha256_file_in_blocks(file, 64 * 1024);
}

// Same length and equal when ASCII letters are compared without case.
bool digests_match(std::string_view computed, std::string_view expected);

// False for a read error (dropped without a log line), else `digests_match`.
bool digest_result_matches(const Result<std::string, std::error_code>& computed, std::string_view expected);

}  // namespace tallowbox::runtime
