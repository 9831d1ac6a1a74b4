#pragma once
// The state file state-v1.json: loaded and saved whole, as the page's own text, byte for byte.
// Every text passes validate_state_json, and a save replaces the file only when both the file now
// on disk and the new text pass, so a file the native side cannot understand is never overwritten.
// The verdict depends on the bytes alone: a file holding the bytes this process last loaded or
// saved is not checked again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"
#include "state/state_storage.h"

namespace tallowbox {

inline constexpr std::uint64_t kStateSizeLimit = 4'194'304;

// Checks, reads and validates the file; nothing when it does not exist.
Result<std::optional<std::string>> read_state_file(const std::filesystem::path& file);

// The stored text, or nothing before the first save. Marks the state as loaded on success.
Result<std::optional<std::string>> load_state(StateStorage& storage);

// Replaces the file with `json`. Refused before the first successful load.
Result<void> save_state(StateStorage& storage, std::string json);

}  // namespace tallowbox
