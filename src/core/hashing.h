#pragma once
// Digests: FNV-1a-64 for installation ids, SHA-256 (lower-case hex) for contents and packages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

std::uint64_t fnv1a64(std::string_view bytes);
std::string hex16(std::uint64_t value);  // 16 lower-case hex digits

std::string sha256_hex(std::string_view bytes);
// True for exactly 64 hexadecimal digits in either case: a SHA-256 as packages and releases give it.
bool is_sha256_hex(std::string_view text);
// The SHA-256 of a file, read in blocks and never held whole. The operating system's error of
// opening or reading is returned untouched: each caller turns it into its own failure.
Result<std::string, std::error_code> sha256_file_hex(const std::filesystem::path& file);

// Same length and equal when ASCII letters are compared without case.
bool digests_match(std::string_view computed, std::string_view expected);
// False for a read error (dropped without a log line), else `digests_match`.
bool digest_result_matches(const Result<std::string, std::error_code>& computed, std::string_view expected);

}  // namespace tallowbox
