#pragma once
// Kenshi installation trees built by test code.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/temp_dir.h"

namespace tallowbox::testing {

// The markers of a valid installation: kenshi_x64.exe, data, data/mods.cfg (empty) and mods.
inline void make_valid_kenshi(const std::filesystem::path& folder) {
    write_file(folder / "kenshi_x64.exe", "MZ");
    write_file(folder / "data" / "mods.cfg", "");
    std::filesystem::create_directories(folder / "mods");
}

// A mod folder under <folder>/mods holding the given files (relative names, empty content).
inline void make_kenshi_mod(const std::filesystem::path& mods_root, const std::string& name,
                            std::initializer_list<std::string> files) {
    std::filesystem::create_directories(mods_root / name);
    for (const auto& file : files) write_file(mods_root / name / file, "");
}

}  // namespace tallowbox::testing
