#pragma once
// The file steps Kenshi work needs beyond the shared ones (valheim/fs_steps.h): files written in
// place, as the game and its tools expect, and whole files read as UTF-8 text. Both ask the fault
// injector first so tests can make them fail.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox::kenshi {

// Creates or truncates `file` and writes `bytes`.
std::error_code write_in_place(const std::filesystem::path& file, std::string_view bytes);

// The whole file; bytes that are not UTF-8 fail with std::errc::illegal_byte_sequence.
Result<std::string, std::error_code> read_utf8_file(const std::filesystem::path& file);

}  // namespace tallowbox::kenshi
