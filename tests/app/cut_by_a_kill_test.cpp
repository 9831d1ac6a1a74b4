#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "kenshi/play/play_preparation.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/file_size_limit.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"
#include "support/test_assemblies.h"
#include "valheim/packs/pack_plugin_record.h"
#include "valheim/session/doorstop_bootstrap.h"
#include "valheim/session/doorstop_library.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file_text;
using testing::write_file;

// A load order of a few thousand lines, as players keep them.
std::string long_load_order() {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "Module" + std::to_string(i) + ".mod\n";
    return text;
}

std::optional<std::string> held_at(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    return read_file_text(file);
}

// Later than any time stamp the test leaves: every plugin file counts as standing still.
std::chrono::system_clock::time_point settled() { return std::chrono::system_clock::now() + 1h; }

// Each writer of a file that is seen under its name as soon as it is written, killed in the middle
// of that write: the name holds what it held before or the whole file, never a cut one that the
// next reader takes for whole.
TEST(CutByAKill, AFileSeenUnderItsNameIsWholeOrNotThere) {
    struct Case {
        std::string what;
        void (*arrange)(const fs::path& dir);
        void (*write)(const fs::path& dir);  // killed part way
        fs::path below;                      // the file written, below the test's folder
        // The whole file, made after the kill by the same writer left to finish.
        std::string (*whole)(const fs::path& dir);
    };
    const Case cases[] = {
        {"a profile's first copy of the game's load order",
         [](const fs::path& dir) {
             testing::make_valid_kenshi(dir / "game");
             write_file(dir / "game/data/mods.cfg", long_load_order());
         },
         [](const fs::path& dir) { (void)kenshi::sync_profile_mods_cfg(dir / "profiles", "p1", dir / "game"); },
         "profiles/p1/mods.cfg", [](const fs::path& dir) { return read_file_text(dir / "game/data/mods.cfg"); }},
        {"the game's load order written from a profile",
         [](const fs::path& dir) {
             testing::make_valid_kenshi(dir / "game");
             fs::remove(dir / "game/data/mods.cfg");
             write_file(dir / "profiles/p1/mods.cfg", long_load_order());
         },
         [](const fs::path& dir) { (void)kenshi::write_live_mods_cfg(dir / "game", dir / "profiles/p1/mods.cfg"); },
         "game/data/mods.cfg", [](const fs::path& dir) { return read_file_text(dir / "profiles/p1/mods.cfg"); }},
        {"the Doorstop configuration in the game folder",
         [](const fs::path& dir) { write_file(dir / "game/winhttp.dll", "installed before"); },
         [](const fs::path& dir) { (void)valheim::install_doorstop_bootstrap(dir / "game"); },
         "game/doorstop_config.ini",
         [](const fs::path& dir) {
             EXPECT_TRUE(valheim::install_doorstop_bootstrap(dir / "game"));
             return read_file_text(dir / "game/doorstop_config.ini");
         }},
        {"a library pack's record of its plugin names",
         [](const fs::path& dir) {
             for (const auto* name : {"Jotunn", "SpeedyPaths", "SimpleElevators"}) {
                 write_file(dir / "pack/plugins" / name / (std::string(name) + ".dll"),
                            read_file_text(testing::test_assembly(name)));
             }
         },
         [](const fs::path& dir) {
             (void)valheim::list_library_pack_plugins(dir / "pack", valheim::RecentFiles::kLeftOut, settled());
         },
         fs::path("pack") / valheim::kPluginRecordFileName,
         // A whole record is the listing's own: read again, it is kept as it is.
         [](const fs::path& dir) {
             EXPECT_TRUE(valheim::list_library_pack_plugins(dir / "pack", valheim::RecentFiles::kLeftOut, settled()));
             return read_file_text(dir / "pack" / valheim::kPluginRecordFileName);
         }},
    };
    const std::vector<std::uint8_t> library(valheim::kDoorstopLibrarySize, 0x4d);
    valheim::ScopedDoorstopLibrary scoped_library{std::span<const std::uint8_t>(library)};
    for (const auto& c : cases) {
        testing::TempDir dir;
        c.arrange(dir.path());
        const auto before = held_at(dir / c.below);
        ASSERT_TRUE(testing::killed_writing_past(100, [&] { c.write(dir.path()); })) << c.what;
        const auto held = held_at(dir / c.below);
        const auto whole = c.whole(dir.path());
        ASSERT_GT(whole.size(), 100u) << c.what;
        EXPECT_TRUE(held == before || held == whole)
            << c.what << ": " << held.value_or("").size() << " of " << whole.size() << " bytes";
    }
}

}  // namespace
}  // namespace tallowbox
