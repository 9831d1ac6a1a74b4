#pragma once
// A full disk without root: a forked child runs a step under a file size limit (RLIMIT_FSIZE,
// SIGXFSZ ignored), where every write past the limit fails as a full disk makes it fail, often
// after part of the bytes went in. The test then looks at what the step left on disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/result.h"

namespace tallowbox::testing {

// Runs `step` in a child whose files cannot grow past `limit_bytes`; answers the text the step
// answered there, or "child failed" when it did not come back.
std::string under_file_size_limit(std::uint64_t limit_bytes, const std::function<std::string()>& step);

// A kill in the middle of a write, at a byte known in advance: `step` runs in a child whose files
// cannot grow past `limit_bytes`, with SIGXFSZ left to end it (without a core file), so the first
// write past the limit kills the child after the bytes before it went in. Whether it was killed so.
bool killed_writing_past(std::uint64_t limit_bytes, const std::function<void()>& step);

// A step's answer as the child sends it back: "ok", or the failure's code.
std::string answer_of(const Result<void>& result);

// Whether a temporary file of this program's naming stands directly in `folder`.
bool holds_temporaries(const std::filesystem::path& folder);

}  // namespace tallowbox::testing
