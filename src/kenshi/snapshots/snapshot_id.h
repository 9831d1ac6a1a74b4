#pragma once
// Snapshot ids name their files, so only a UUID is accepted: 32 hex digits, the hyphenated
// 8-4-4-4-12 form, that form in braces or after "urn:uuid:", digits in either case. Every form of
// one UUID names the same file.

#include <optional>
#include <string>
#include <string_view>

namespace tallowbox::kenshi {

// The UUID in lower-case hyphenated form, or none when `text` is not one.
std::optional<std::string> canonical_snapshot_id(std::string_view text);

}  // namespace tallowbox::kenshi
