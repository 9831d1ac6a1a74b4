#pragma once
// Kenshi installation trees built by test code, and the one world the profile, mod and pack
// tests share.

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/services.h"
#include "support/fake_clock.h"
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

// A valid installation in <dir>/game, the profiles and backups folders beside it (left for the code
// under test to make), and the clock stopped at 2026-12-12 18:59:40 UTC, so a backup made now is
// stamped 20261212T185940Z.
struct KenshiWorld {
    TempDir dir;
    std::filesystem::path game = dir / "game";
    std::filesystem::path profiles = dir / "profiles";
    std::filesystem::path backups = dir / "backups";
    FakeClock clock;
    platform::ScopedPlatform scoped{{.clock = &clock}};

    KenshiWorld() {
        using namespace std::chrono;
        make_valid_kenshi(game);
        clock.time = sys_days{2026y / 12 / 12} + 18h + 59min + 40s;
    }
};

}  // namespace tallowbox::testing
