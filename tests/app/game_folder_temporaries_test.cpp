#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/files/leftover_temporaries.h"
#include "kenshi/game_layout.h"
#include "kenshi/play/play_preparation.h"
#include "kenshi/play/plugin_list.h"
#include "support/kenshi_fixture.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"
#include "valheim/session/doorstop_bootstrap.h"
#include "valheim/session/doorstop_library.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Names beside ours that are not ours: the player's, another program's, or an earlier version's,
// which cannot be told from another program's in a game folder.
const std::vector<std::string> kLookAlikes = {
    ".tallowbox-tmp-Ab12Z",    // one character short
    ".tallowbox-tmp-Ab12Z90",  // one too many
    ".tallowbox-tmp-Ab-2Z9",   // not a letter or digit
    "x.tallowbox-tmp-Ab12Z9",  // not the whole name
    ".tmpAb12Z9",
};

// Ours, but written while this run goes on: a replacement that may be under way.
constexpr const char* kWrittenThisRun = ".tallowbox-tmp-Newer1";

std::set<std::string> ours_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        auto name = entry.path().filename().string();
        if (is_tallowbox_temporary(name)) names.insert(name);
    }
    return names;
}

// Everything a kill left in `folder` dates from an earlier run, as the next run finds it; beside
// it, one more of ours left by a kill, the look-alikes, and ours of this run.
void leave_as_an_earlier_run(const fs::path& folder) {
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    write_file(folder / ".tallowbox-tmp-Killed", "partial");
    for (const auto& name : kLookAlikes) write_file(folder / name, "the player's");
    write_file(folder / "sub/.tallowbox-tmp-Ab12Z9", "below");  // below the folder
    fs::create_directories(folder / ".tallowbox-tmp-Folder");   // ours there are files only
    if (!fs::is_symlink(folder / ".tallowbox-tmp-Link00")) {    // what it points to is not ours
        fs::create_symlink(folder / ".tmpAb12Z9", folder / ".tallowbox-tmp-Link00");
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_symlink()) fs::last_write_time(entry.path(), before);
    }
    write_file(folder / kWrittenThisRun, "under way");
}

void expect_only_look_alikes_stay(const fs::path& folder, const std::string& what) {
    EXPECT_EQ(ours_in(folder),
              (std::set<std::string>{".tallowbox-tmp-Folder", ".tallowbox-tmp-Link00", kWrittenThisRun}))
        << what << " " << folder;
    for (const auto& name : kLookAlikes) EXPECT_TRUE(fs::exists(folder / name)) << what << " " << name;
    EXPECT_TRUE(fs::exists(folder / "sub/.tallowbox-tmp-Ab12Z9")) << what;
}

// A writer into a game folder killed between its temporary file and the rename leaves the file
// there; the next step that writes into that folder removes it, and nothing that is not ours.
TEST(GameFolderTemporaries, TheNextStepWritingThereRemovesWhatAKillLeft) {
    struct Case {
        std::string what;
        std::vector<fs::path> folders;  // below the game folder: where the writers make temporaries
        void (*arrange)(const fs::path& dir);
        bool (*write)(const fs::path& dir, int i);  // what the kill cuts short
        Result<void> (*next_step)(const fs::path& dir);
    };
    const Case cases[] = {
        {"Kenshi's Play preparation",
         {"", "data"},
         [](const fs::path& dir) {
             testing::make_valid_kenshi(dir / "game");
             write_file(dir / "profiles/p1/mods.cfg", "a.mod\n");
         },
         [](const fs::path& dir, int i) {
             const auto game = dir / "game";
             return kenshi::sync_re_kenshi_plugin_line(kenshi::plugin_list(game), i % 2 == 0).ok() &&
                    kenshi::write_live_mods_cfg(game, dir / "profiles/p1/mods.cfg").ok();
         },
         [](const fs::path& dir) -> Result<void> {
             auto played = kenshi::apply_kenshi_profile_for_play(dir / "game", dir / "backups", dir / "profiles", "p1",
                                                                 "P1", true);
             if (!played) return std::move(played).error();
             return {};
         }},
        {"Valheim's Doorstop bootstrap",
         {""},
         [](const fs::path& dir) { fs::create_directories(dir / "game"); },
         [](const fs::path& dir, int) {
             fs::remove(dir / "game/winhttp.dll");
             return valheim::install_doorstop_bootstrap(dir / "game").ok();
         },
         [](const fs::path& dir) { return valheim::install_doorstop_bootstrap(dir / "game"); }},
    };
    const std::vector<std::uint8_t> library(valheim::kDoorstopLibrarySize, 0x4d);
    valheim::ScopedDoorstopLibrary scoped_library{std::span<const std::uint8_t>(library)};
    for (const auto& c : cases) {
        testing::TempDir dir;
        c.arrange(dir.path());
        testing::kill_while_repeating(
            12, [&](int, int i) { return c.write(dir.path(), i); },
            [&](int round) {
                for (const auto& folder : c.folders) leave_as_an_earlier_run(dir / "game" / folder);
                auto stepped = c.next_step(dir.path());
                ASSERT_TRUE(stepped) << c.what << ": " << stepped.error().message;
                for (const auto& folder : c.folders) {
                    expect_only_look_alikes_stay(dir / "game" / folder, c.what + ", round " + std::to_string(round));
                }
            });
    }
}

}  // namespace
}  // namespace tallowbox
