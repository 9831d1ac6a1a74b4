#pragma once
// Text files that the inspections read: at most 2 MiB, and UTF-8.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

inline constexpr std::uint64_t kInspectionTextLimit = 2'097'152;

enum class InspectionTextError { kTooLarge = 1, kNotUtf8 };
const std::error_category& inspection_text_category();
std::error_code make_error_code(InspectionTextError error);

// A file above the limit is refused before it is opened ("file exceeds inspection limit");
// otherwise the metadata or read failure, or text that is not UTF-8, is the failure.
Result<std::string, std::error_code> read_text_limited(const std::filesystem::path& file);

}  // namespace tallowbox

template <>
struct std::is_error_code_enum<tallowbox::InspectionTextError> : std::true_type {};
