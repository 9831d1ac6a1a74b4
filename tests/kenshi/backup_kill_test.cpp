#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kenshi/play/last_applied.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/play/play_preparation.h"
#include "support/kenshi_fixture.h"
#include "support/file_step_kills.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::contents_at;
using tallowbox::testing::write_file;

using World = tallowbox::testing::KenshiWorld;

std::vector<fs::path> stamp_folders(const fs::path& root) {
    std::vector<fs::path> stamps;
    if (!fs::exists(root)) return stamps;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.is_directory() && entry.path().filename().string().starts_with("2026")) stamps.push_back(entry);
    }
    return stamps;
}

// A restore puts a backup back into the game: whichever file step a kill falls before, or
// whichever write it cuts short, each backup is under its name whole or not there at all, and the
// backup the last Play record names is whole.
TEST(KenshiBackupKilled, ABackupIsWholeUnderItsNameOrNotThere) {
    struct Case {
        std::string what;
        void (*arrange)(const World& w);
        bool (*step)(const World& w);
        fs::path (*stamps_root)(const World& w);
        fs::path (*whole)(const World& w);  // what a whole stamp folder holds, at the same names
        std::vector<std::string> backups;   // each whole or not there
    };
    const Case cases[] = {
        {"Play's backup of the game's files",
         [](const World& w) {
             // Play writes these over the game's files with the same text, so every backup is of them.
             write_file(w.game / "data/mods.cfg", "Alpha.mod\nBeta.mod\n");
             write_file(w.game / "Plugins_x64.cfg", "Plugin=Other\n");
             write_file(w.profiles / "p1/mods.cfg", "Alpha.mod\nBeta.mod\n");
         },
         [](const World& w) {
             return apply_kenshi_profile_for_play(w.game, w.backups, w.profiles, "p1", "P1", false).ok();
         },
         [](const World& w) { return w.backups; },
         [](const World& w) { return w.game; },
         {"Plugins_x64.cfg", "data/mods.cfg"}},
        {"the backup of a replaced mod folder",
         [](const World& w) {
             for (int i = 0; i < 3; ++i) write_file(w.dir / "whole/mods/Dark" / std::to_string(i), "dark part");
             write_file(w.dir / "whole/mods/Dark/Dark.mod", "dark");
             ASSERT_TRUE(install_mod_folder(w.game, w.backups, "p1", w.dir / "whole/mods/Dark"));
         },
         [](const World& w) { return install_mod_folder(w.game, w.backups, "p1", w.dir / "whole/mods/Dark").ok(); },
         [](const World& w) { return w.backups / "p1"; },
         [](const World& w) { return w.dir / "whole"; },
         {"mods/Dark"}},
    };
    for (const auto& c : cases) {
        World w;
        c.arrange(w);
        if (::testing::Test::HasFatalFailure()) return;
        w.clock.time += hours(1);  // a stamp folder of its own
        const tallowbox::testing::KeptFolder start(w.dir.path());
        const int kills = tallowbox::testing::kill_at_every_file_step(
            w.dir.path(), [&] { (void)c.step(w); },
            [&](const tallowbox::testing::KillPoint& point) {
                const std::string what = c.what + ", " + point.describe();
                for (const auto& stamp : stamp_folders(c.stamps_root(w))) {
                    for (const auto& backup : c.backups) {
                        auto held = contents_at(stamp / backup);
                        EXPECT_TRUE(held.empty() || held == contents_at(c.whole(w) / backup))
                            << what << ": " << stamp / backup;
                    }
                }
                auto record = read_last_applied_record(w.backups);
                ASSERT_TRUE(record) << what;
                if (*record) {
                    for (const auto& backup : c.backups) {
                        EXPECT_EQ(contents_at(fs::path((*record)->backup_path) / backup),
                                  contents_at(c.whole(w) / backup))
                            << what;
                    }
                }
                start.put_back();
            });
        EXPECT_GT(kills, 0) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
