#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/app_setup.h"
#include "core/files/entry_identity.h"
#include "core/files/leftover_temporaries.h"
#include "core/hashing.h"
#include "kenshi/play/last_applied.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/pack_apply.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/play/play_preparation.h"
#include "platform/path_resolver.h"
#include "platform/services.h"
#include "support/fake_clock.h"
#include "support/fake_env.h"
#include "support/file_step_kills.h"
#include "support/kenshi_fixture.h"
#include "support/linux_steam.h"
#include "support/remounted_drive.h"
#include "support/endpoint_overrides.h"
#include "support/loopback_server.h"
#include "support/stored_state.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "valheim/catalog/catalog_install.h"
#include "valheim/config/config_restore.h"
#include "valheim/config/config_save.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_import.h"
#include "valheim/packs/pack_library.h"
#include "valheim/packs/pack_plugin_record.h"
#include "valheim/profiles/profile_actions.h"
#include "valheim/profiles/profile_delete.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::contents_at;
using testing::write_file;

using Contents = std::map<std::string, std::string>;

// A data folder, a Kenshi installation the stored state names, and a start-up after each kill.
struct Machine {
    testing::TempDir root;
    testing::FakeEnv env;
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.env = &env, .clock = &clock}};
    fs::path data = root / "home/.local/share/com.tallowbox.desktop";
    fs::path game;
    std::unique_ptr<AppStorage> storage = make_app_storage(data);

    // The game in Steam's own library, or at `game_below` under the machine's root.
    explicit Machine(const fs::path& game_below = "home/.local/share/Steam/steamapps/common/Kenshi")
        : game(root / game_below) {
        env.values = {{"HOME", (root / "home").string()}};
        clock.time = sys_days{2026y / 12 / 12} + 18h + 59min + 40s;
        testing::make_valid_kenshi(game);
        write_file(data / "state-v1.json", testing::state_with_installations({{"kenshi", game.string()}}));
    }
    void restart() {
        platform::XdgPathResolver resolver(env, "com.tallowbox.desktop");
        ASSERT_TRUE(app_setup(resolver, {}).ok());
    }
};

// The temporary files of this program's naming anywhere under `root`.
std::vector<fs::path> temporaries_under(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (is_atomic_replace_temporary(entry.path().filename().string())) found.push_back(entry.path());
    }
    return found;
}

// What only a step under way holds: temporary files and folders, staging and set-aside copies.
bool is_a_leftover(const std::string& name) {
    return is_atomic_replace_temporary(name) || name.starts_with(".tallowbox-") || name.ends_with(".staging") ||
           name.ends_with(".previous");
}

void expect_nothing_left_behind(const fs::path& root, const std::string& what) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        EXPECT_FALSE(is_a_leftover(it->path().filename().string())) << what << ": " << it->path();
    }
}

void expect_one_of(const Contents& held, const std::vector<Contents>& wholes, const std::string& what) {
    EXPECT_TRUE(std::ranges::find(wholes, held) != wholes.end()) << what;
}

std::vector<fs::path> stamp_folders(const fs::path& folder) {
    std::vector<fs::path> stamps;
    if (!fs::exists(folder)) return stamps;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory() && entry.path().filename().string().starts_with("2026")) stamps.push_back(entry);
    }
    return stamps;
}

using Drive = testing::RemountedDrive::Kind;

// One walk of a Play killed at every step: the game's files as a start finds them, after the kill,
// under `what` has happened (see below).
struct PlayWalk {
    std::string what;
    bool state_names_the_game;
    bool game_moved;
    std::optional<Drive> drive;
    bool game_steps_only = false;  // killed only among the steps in the game folder
    // Each walk but the plain one (the game where the saved state names it, on one drive) differs from
    // it only in how the start finds the game folder, which matters once the record is on disk: those
    // start after the record's first write and leave the cuts inside writes to the plain one.
    bool plain() const { return state_names_the_game && !game_moved && !drive && !game_steps_only; }
};

void walk_a_killed_play(const PlayWalk& c) {
    std::optional<testing::RemountedDrive> drive;
    if (c.drive) drive.emplace(*c.drive);
    Machine m;
    // XFS keeps a birth time and a generation for each file; a test's file system may not.
    const auto own = known_identity(m.root.path());
    if (c.drive == Drive::kDeviceId && !(own && own->born && own->generation)) return;
    if (!c.state_names_the_game) fs::remove(m.data / "state-v1.json");
    const auto& kenshi = m.storage->kenshi;
    const auto steam = m.root / "home/.local/share/Steam";
    const auto game_now = c.game_moved ? steam / "steamapps/common/Kenshi Moved" : m.game;
    write_file(kenshi.profiles_dir / "p0/mods.cfg", "Alpha.mod\nBeta.mod\n");
    write_file(kenshi.profiles_dir / "p1/mods.cfg", "Gamma.mod\n");
    write_file(m.game / "Plugins_x64.cfg", "Plugin=Other\n");
    write_file(m.game / "data/mods.cfg", "Alpha.mod\nBeta.mod\n");
    const std::vector<Contents> live{contents_at(kenshi.profiles_dir / "p0/mods.cfg"),
                                     contents_at(kenshi.profiles_dir / "p1/mods.cfg")};
    const std::vector<Contents> plugins{{{"", "Plugin=Other\n"}}, {{"", "Plugin=Other\nPlugin=RE_Kenshi\n"}}};
    ASSERT_TRUE(
        kenshi::apply_kenshi_profile_for_play(m.game, kenshi.backups_dir, kenshi.profiles_dir, "p0", "p0", false));
    m.clock.time += 1h;  // the next Play's backup gets a stamp of its own
    const auto this_play = kenshi.backups_dir / "20261212T195940Z";
    const auto journal = kenshi::kenshi_play_switch_journal(kenshi.backups_dir);
    const auto waiting = kenshi::kenshi_waiting_play_switches_dir(kenshi.backups_dir);
    // The game's folder where it is then, and the backups folder.
    auto held = [&](const fs::path& game) { return std::pair{contents_at(game), contents_at(kenshi.backups_dir)}; };
    const auto as_before = held(m.game);
    std::optional<std::pair<Contents, Contents>> as_after;
    std::vector<std::pair<std::string, std::pair<Contents, Contents>>> after_kills;
    int published_then_killed = 0;
    const testing::KeptFolder start(m.root.path());
    testing::WalkPoints points{.after = {}, .inside = c.plain()};
    // Among the game folder's own steps alone the record is not seen: those all come after it.
    if (!c.plain() && !c.game_steps_only) {
        points.after = [&](const testing::SeenStep& step) {
            return step.kind == FsStep::kRename && step.path == journal;
        };
    }
    const int kills = testing::kill_at_distinct_file_steps(
        c.game_steps_only ? m.game : m.root.path(),
        [&] {
            (void)kenshi::apply_kenshi_profile_for_play(m.game, kenshi.backups_dir, kenshi.profiles_dir, "p1", "p1",
                                                        true);
        },
        [&](const testing::KillPoint& point) {
            if (!point.finished && fs::exists(journal) && fs::exists(this_play)) ++published_then_killed;
            if (c.game_moved) {
                fs::rename(m.game, game_now);
                testing::install_steam_app(steam, "233860", game_now.filename().string());
            }
            if (drive) drive->mount_again();
            m.restart();
            const std::string what = point.describe() + c.what;
            auto record = kenshi::read_last_applied_record(kenshi.backups_dir);
            ASSERT_TRUE(record && *record) << what;
            EXPECT_TRUE(fs::is_directory((*record)->backup_path)) << what;
            // Both game files are those of the Play the record names, never one of each.
            const auto recorded = (*record)->profile_id == "p1" ? 1 : 0;
            EXPECT_EQ(contents_at(game_now / "data/mods.cfg"), live[recorded]) << what;
            EXPECT_EQ(contents_at(game_now / "Plugins_x64.cfg"), plugins[recorded]) << what;
            // Each backup holds both files of the game as the first profile's Play left them.
            for (const auto& stamp : stamp_folders(kenshi.backups_dir)) {
                EXPECT_EQ(contents_at(stamp / "data/mods.cfg"), live[0]) << what << " " << stamp;
                EXPECT_EQ(contents_at(stamp / "Plugins_x64.cfg"), plugins[0]) << what << " " << stamp;
            }
            EXPECT_FALSE(fs::exists(journal)) << what;
            EXPECT_TRUE(testing::names_in(waiting).empty()) << what;
            expect_nothing_left_behind(m.root.path(), what);
            if (point.finished) {
                // The Play ran to its end: what it leaves is the only other outcome.
                EXPECT_TRUE(fs::exists(this_play)) << what;
                EXPECT_EQ(contents_at(game_now / "data/mods.cfg"), live[1]) << what;
                as_after = held(game_now);
            } else {
                after_kills.emplace_back(what, held(game_now));
            }
            start.put_back();
        },
        points);
    ASSERT_TRUE(as_after);
    for (const auto& [what, after_kill] : after_kills) {
        EXPECT_TRUE(after_kill == as_before || after_kill == *as_after) << what;
    }
    EXPECT_GT(kills, 10);
    EXPECT_GT(published_then_killed, 0);
}

// Play switches the game from one profile to the other, killed at each point of its file steps that
// can leave a start something new (support/kill_points.h), in turn; after each kill and start-up, the game's files are
// both the recorded profile's, each backup is whole, the record names a whole backup, and nothing of a Play under way
// is left in the game folder or the data folder. The game, the record and the backups are as the Play before left them
// or as this Play leaves them, never in between; so a backup of a Play that was undone never stays, also when the kill
// came after the backup took its stamp and before the switch was carried out. Also where no saved state names the game
// folder (the state file was lost, or the game reached through a folder chosen for this Play only): the Play's own
// record says where to sweep. And where the game folder was renamed after the kill (Steam's manifest names the new
// folder, the saved state still the old one): the start finds it where it is now.
TEST(RestartAfterKill, KenshiPlayLeavesWholeFilesAndNothingBehind) {
    const PlayWalk cases[] = {
        {"", true, false, std::nullopt},
        {", no saved state", false, false, std::nullopt},
        {", the game folder renamed", true, true, std::nullopt},
    };
    for (const auto& c : cases) walk_a_killed_play(c);
}

// The same where the drive was mounted again before the start, under another device number, or
// renumbering its files as exFAT does.
TEST(RestartAfterKill, KenshiPlayOnADriveMountedAgainLeavesWholeFilesAndNothingBehind) {
    const PlayWalk cases[] = {
        {", the drive mounted again under another number", true, false, Drive::kLastingId},
        {", the game folder renamed and the drive mounted again", true, true, Drive::kLastingId},
        {", the drive mounted again, its file system id its device number", true, false, Drive::kDeviceId},
        {", on a drive that numbers its files anew at each mount", true, false, Drive::kRenumbering},
    };
    for (const auto& c : cases) walk_a_killed_play(c);
}

// The same, the game folder renamed on a drive that numbers its files anew, where only the kills
// among the game folder's own steps tell it from the walks above: the Play's temporary files in the
// game folder and data/ go at the start, though the saved state still names the old folder.
TEST(RestartAfterKill, AKenshiPlayKilledThenRenamedOnARenumberingDriveLeavesNothingBehind) {
    walk_a_killed_play(
        {", the game folder renamed on a drive that numbers its files anew", true, true, Drive::kRenumbering, true});
}

// A mod folder replaced by its other version, killed at each point of the replace's file steps that
// can leave a start something new, in turn: after each kill and start-up the mod is one version whole,
// each kept backup is whole, and no copy, swap or backup under way is left; also where the drive
// was mounted again before the start, under another device number or renumbering its files.
TEST(RestartAfterKill, KenshiModReplaceLeavesWholeFoldersAndNothingBehind) {
    for (const auto& kind :
         {std::optional<Drive>(), std::optional(Drive::kLastingId), std::optional(Drive::kRenumbering)}) {
        std::optional<testing::RemountedDrive> drive;
        if (kind) drive.emplace(*kind);
        const std::string mounted = !kind ? "" : *kind == Drive::kLastingId ? ", mounted again" : ", renumbered";
        Machine m;
        const auto& kenshi = m.storage->kenshi;
        const fs::path versions[] = {m.root / "downloads/one/Dark", m.root / "downloads/two/Dark"};
        for (int v = 0; v < 2; ++v) {
            for (int i = 0; i < 3; ++i) {
                write_file(versions[v] / "data" / ("part" + std::to_string(i)),
                           std::string(64, static_cast<char>('a' + v)));
            }
            write_file(versions[v] / "Dark.mod", "dark " + std::to_string(v));
        }
        const std::vector<Contents> wholes{contents_at(versions[0]), contents_at(versions[1])};
        ASSERT_TRUE(kenshi::install_mod_folder(m.game, kenshi.backups_dir, "p1", versions[0]));
        m.clock.time += 1h;  // the replace's backup gets a stamp of its own
        const testing::KeptFolder start(m.root.path());
        // A drive mounted again changes only how the start finds what a record names: those walks start
        // after the record's first write and leave the cuts inside writes to the one on one drive.
        testing::WalkPoints points;
        if (kind) {
            points = {.after = testing::renamed_into(kenshi::kenshi_mod_changes_dir(kenshi.backups_dir)),
                      .inside = false};
        }
        const int kills = testing::kill_at_distinct_file_steps(
            m.root.path(), [&] { (void)kenshi::install_mod_folder(m.game, kenshi.backups_dir, "p1", versions[1]); },
            [&](const testing::KillPoint& point) {
                if (drive) drive->mount_again();
                m.restart();
                const std::string what = point.describe() + mounted;
                expect_one_of(contents_at(m.game / "mods/Dark"), wholes, what);
                EXPECT_EQ(testing::names_in(m.game / "mods"), std::vector<std::string>{"Dark"}) << what;
                for (const auto& stamp : stamp_folders(kenshi.backups_dir / "p1")) {
                    expect_one_of(contents_at(stamp / "mods/Dark"), wholes, what + " " + stamp.string());
                }
                const auto swaps = kenshi::kenshi_mod_swaps_dir(kenshi.backups_dir);
                EXPECT_TRUE(!fs::exists(swaps) || fs::is_empty(swaps)) << what;
                expect_nothing_left_behind(m.root.path(), what);
                start.put_back();
            },
            points);
        EXPECT_GT(kills, 0) << mounted;
    }
}

// A pack of two mods replacing the player's own folders of those names, with the profile's order,
// killed at each point of the apply's file steps that can leave a start something new, the drive
// mounted again before each start, under another device number or renumbering its files: after the
// start both folders and the order are the player's or both the pack's, and nothing under way is left.
TEST(RestartAfterKill, KenshiPackApplyOnADriveMountedAgainEndsWhollyBeforeOrAfter) {
    for (const auto kind : {Drive::kLastingId, Drive::kRenumbering}) {
        testing::RemountedDrive drive(kind);
        const std::string mounted = kind == Drive::kLastingId ? "mounted again" : "renumbered";
        Machine m;
        const auto& kenshi = m.storage->kenshi;
        const auto pack = m.root / "downloads/pack";
        for (const std::string name : {"A", "B"}) {
            write_file(m.game / "mods" / name / (name + ".mod"), "player's " + name);
            write_file(pack / name / (name + ".mod"), "pack's " + name);
            write_file(pack / name / "data/part", std::string(64, name[0]));
        }
        write_file(kenshi.profiles_dir / "p1/mods.cfg", "before.mod\n");
        const Contents players = contents_at(m.game / "mods");
        const Contents packs = contents_at(pack);
        const std::vector<Contents> orders{{{"", "before.mod\n"}}, {{"", "A.mod\nB.mod\n"}}};
        const testing::KeptFolder start(m.root.path());
        // A kill before the record is on disk leaves nothing a drive mounted again changes: the walks
        // start after its first write. The renumbering drive differs from the other only in how the
        // start finds what the record names, and leaves the cuts inside writes to it.
        const testing::WalkPoints points{
            .after = testing::renamed_into(kenshi::kenshi_mod_changes_dir(kenshi.backups_dir)),
            .inside = kind == Drive::kLastingId};
        const int kills = testing::kill_at_distinct_file_steps(
            m.root.path(),
            [&] {
                (void)kenshi::apply_kenshi_pack_folder(kenshi.profiles_dir, kenshi.backups_dir, "p1", m.game, pack);
            },
            [&](const testing::KillPoint& point) {
                drive.mount_again();
                m.restart();
                const std::string what = point.describe() + ", " + mounted;
                const auto mods = contents_at(m.game / "mods");
                const auto order = contents_at(kenshi.profiles_dir / "p1/mods.cfg");
                EXPECT_TRUE((mods == players && order == orders[0]) || (mods == packs && order == orders[1])) << what;
                EXPECT_EQ(testing::names_in(m.game / "mods"), (std::vector<std::string>{"A", "B"})) << what;
                expect_nothing_left_behind(m.root.path(), what);
                start.put_back();
            },
            points);
        EXPECT_GT(kills, 0) << mounted;
    }
}

// A Kenshi change's mods as the player had them and as the change puts them, each a tree of its own
// shape, so that a change half made matches neither.
struct ModVersions {
    fs::path source;  // the mod folder, or the pack, the change puts in
    Contents players;
    Contents changes;
};

// What the mods `names` of the folder `mods` hold, as one tree.
Contents mods_held(const fs::path& mods, const std::vector<std::string>& names) {
    Contents all;
    for (const auto& name : names) {
        for (const auto& [path, bytes] : contents_at(mods / name)) all[name + "/" + path] = bytes;
    }
    return all;
}

// The player's own folders `names` in `mods`, and the change's versions of them in a download: an
// install's mod folder, or a pack of them.
ModVersions arrange_mods(const fs::path& mods, const fs::path& downloads, const std::vector<std::string>& names) {
    const auto from = downloads / (names.size() == 1 ? "one" : "pack");
    for (const auto& name : names) {
        write_file(mods / name / (name + ".mod"), "player's " + name);
        write_file(mods / name / "data/notes.txt", "the player's own notes on " + name);
        write_file(from / name / (name + ".mod"), "new " + name);
        for (int i = 0; i < 3; ++i) {
            write_file(from / name / "data" / ("part" + std::to_string(i)), std::string(48, name[0]));
        }
    }
    return {names.size() == 1 ? from / names.front() : from, mods_held(mods, names), mods_held(from, names)};
}

// What a Kenshi change killed in a game folder moved since left, once settled where that folder is
// now: each mod is the player's whole or the change's whole, all of them alike, and nothing private
// is left in the game folder or its mods folder, nor any record.
void expect_settled_in(const fs::path& game, const ModVersions& versions, const std::vector<std::string>& names,
                       const fs::path& changes, const std::string& what) {
    const auto held = mods_held(game / "mods", names);
    EXPECT_TRUE(held == versions.players || held == versions.changes) << what;
    EXPECT_EQ(testing::names_in(game / "mods"), names) << what;
    expect_nothing_left_behind(game, what);
    EXPECT_TRUE(kenshi::record_files(changes).empty()) << what;
}

// An install, and a pack apply, on a library whose drive numbers its files anew at each mount (exFAT,
// NTFS through FUSE), killed at each point of the file steps in the mods folder that can leave a start
// something new there, then the game folder moved before the next start: renamed in its library,
// Steam's manifest naming the new folder, or its drive mounted at another mount point (as a desktop
// does with a second drive of the same label), which nothing names. The start ends the change where
// Steam's library says the game is now; the next command there ends what no start could find. Either
// way the change has happened wholly or not at all, and nothing private is left in the game folder.
TEST(RestartAfterKill, KenshiModChangesOnARenumberingDriveAreSettledWhereTheMovedGameFolderIsNow) {
    enum class Move { kRenamed, kNewMountPoint };
    struct Case {
        std::string what;
        std::vector<std::string> mods;  // one: an install; more: a pack apply
        Move move;
    };
    const Case cases[] = {
        {"an install, the game folder renamed", {"Dark"}, Move::kRenamed},
        {"a pack apply, the game folder renamed", {"A", "B"}, Move::kRenamed},
        {"an install, the drive mounted at another mount point", {"Dark"}, Move::kNewMountPoint},
    };
    for (const auto& c : cases) {
        testing::RemountedDrive drive(testing::RemountedDrive::Kind::kRenumbering);
        const bool renamed = c.move == Move::kRenamed;
        Machine m(renamed ? "home/.local/share/Steam/steamapps/common/Kenshi" : "media/Games/steamapps/common/Kenshi");
        const auto& kenshi = m.storage->kenshi;
        const auto steam = m.root / "home/.local/share/Steam";
        // Steam's manifest, in the game's library: on the drive itself, wherever that is mounted.
        testing::install_steam_app(renamed ? steam : m.root / "media/Games", "233860", "Kenshi");
        const auto game_now = renamed ? m.game.parent_path() / "Kenshi Moved"
                                      : m.root / "media/Games1/steamapps/common/Kenshi";
        const auto changes = kenshi::kenshi_mod_changes_dir(kenshi.backups_dir);
        const auto versions = arrange_mods(m.game / "mods", m.root / "downloads", c.mods);
        write_file(kenshi.profiles_dir / "p1/mods.cfg", "before.mod\n");
        const testing::KeptFolder start(m.root.path());
        // The cases differ in where the start finds the mods folder; cuts inside writes leave only the
        // bytes of a file under a private name there, the same in each: the first case has them.
        const int kills = testing::kill_at_distinct_file_steps(
            m.game / "mods",
            [&] {
                if (c.mods.size() == 1) {
                    (void)kenshi::install_mod_folder(m.game, kenshi.backups_dir, "p1", versions.source);
                } else {
                    (void)kenshi::apply_kenshi_pack_folder(kenshi.profiles_dir, kenshi.backups_dir, "p1", m.game,
                                                           versions.source);
                }
            },
            [&](const testing::KillPoint& point) {
                const std::string what = c.what + ", " + point.describe();
                const bool recorded = !kenshi::record_files(changes).empty();
                if (renamed) {
                    fs::rename(m.game, game_now);
                    testing::install_steam_app(steam, "233860", game_now.filename().string());
                } else {
                    fs::rename(m.root / "media/Games", m.root / "media/Games1");
                }
                drive.mount_again();
                m.restart();
                // Steam's manifest names the renamed folder: the start finds it; nothing names the other.
                EXPECT_EQ(kenshi::record_files(changes).empty(), renamed || !recorded) << what << ", after the start";
                kenshi::finish_interrupted_mod_changes_in(changes, game_now / "mods");
                expect_settled_in(game_now, versions, c.mods, changes, what);
                start.put_back();
            },
            {.after = {}, .inside = &c == &cases[0]});
        EXPECT_GT(kills, 5) << c.what;
    }
}

// An install replacing the player's Dark on ext4, killed at each point of the file steps in the mods
// folder that can leave a start something new there, then the game moved to the second Steam library as Steam's "Move
// install folder" does: copied, the first removed, the app manifest moved with it. The next start ends the change in
// the copy, where Steam's library says the game is now: Dark is back where the kill had set it aside, else the player's
// or the new version whole, and nothing private is left.
TEST(RestartAfterKill, AKenshiInstallKilledThenMovedToAnotherSteamLibraryIsSettledInTheCopy) {
    Machine m;
    const auto steam = testing::make_linux_steam(m.root / "home");
    testing::use_linux_steam(m.env, steam);
    testing::install_steam_app(steam.root, "233860", "Kenshi");
    const auto& kenshi = m.storage->kenshi;
    const auto changes = kenshi::kenshi_mod_changes_dir(kenshi.backups_dir);
    const auto game_now = steam.second_library / "steamapps/common/Kenshi";
    const std::vector<std::string> names{"Dark"};
    const auto versions = arrange_mods(m.game / "mods", m.root / "downloads", names);
    const testing::KeptFolder start(m.root.path());
    int set_aside = 0;
    const int kills = testing::kill_at_distinct_file_steps(
        m.game / "mods", [&] { (void)kenshi::install_mod_folder(m.game, kenshi.backups_dir, "p1", versions.source); },
        [&](const testing::KillPoint& point) {
            const std::string what = point.describe();
            const bool dark_aside = !fs::exists(m.game / "mods/Dark");
            fs::create_directories(game_now.parent_path());
            fs::copy(m.game, game_now, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            testing::install_steam_app(steam.second_library, "233860", "Kenshi");
            fs::remove(steam.root / "steamapps/appmanifest_233860.acf");
            fs::remove_all(m.game);
            m.restart();
            expect_settled_in(game_now, versions, names, changes, what);
            if (dark_aside) {
                ++set_aside;
                EXPECT_EQ(mods_held(game_now / "mods", names), versions.players) << what;
            }
            start.put_back();
        });
    EXPECT_GT(kills, 5);
    EXPECT_GT(set_aside, 0);
}

// A save, and a restore of the pack's defaults, of a configuration file in a sub-folder, killed
// before each of its file steps and inside each of its writes in turn: after the next start the
// file is one whole version with the version before it as its previous copy (or, unchanged, beside
// the new text it had not yet taken), and no temporary file is left anywhere in the workspace's
// configuration.
TEST(RestartAfterKill, ValheimConfigWriteInASubFolderLeavesWholeFilesAndNoTemporaries) {
    Machine m;
    const auto& profiles = m.storage->valheim.profiles_dir;
    const std::string name = "MonsterLabZ/Spawns/Deep.cfg";
    const auto file = profiles / "p1/BepInEx/config" / name;
    const auto previous = fs::path(file.string() + ".previous");
    const std::string older = "[Spawns]\nCount = 1\n";
    const std::string current = "[Spawns]\nCount = 2\n";
    const std::string pack = "[Spawns]\nCount = 3\n";
    const std::string saved = "[Spawns]\nCount = 4\n";
    write_file(profiles / "p1/pack-baseline/config" / name, pack);
    write_file(file, current);
    write_file(previous, older);
    const std::string hash = sha256_hex(current);
    struct Case {
        std::string what;
        std::function<void()> write;
        std::string written;
    };
    const Case cases[] = {
        {"a save",
         [&] {
             (void)valheim::save_plugin_config_file(profiles, "p1", {name, hash, "text", saved, std::nullopt}, false);
         },
         saved},
        {"a restore of the pack's defaults",
         [&] {
             (void)valheim::restore_pack_default_file(profiles, {"p1", name, hash, false});
         },
         pack},
    };
    const testing::KeptFolder start(m.data);
    for (const auto& c : cases) {
        const int kills = testing::kill_at_every_file_step(
            m.root.path(), c.write, [&](const testing::KillPoint& point) {
                m.restart();
                const std::string what = c.what + ", " + point.describe();
                const auto held = std::pair(testing::read_file_text(file), testing::read_file_text(previous));
                // Untouched; the new text under the previous copy's name, not yet traded in; replaced.
                const std::pair<std::string, std::string> wholes[] = {
                    {current, older}, {current, c.written}, {c.written, current}};
                EXPECT_TRUE(std::ranges::find(wholes, held) != std::end(wholes))
                    << what << ": " << held.first << " / " << held.second;
                EXPECT_EQ(temporaries_under(m.data), std::vector<fs::path>{}) << what;
                start.put_back();
            });
        EXPECT_GT(kills, 0) << c.what;
    }
}

// A pack imported again from its other source, killed before each file step of the import and
// inside each of its writes in turn: after each kill and start-up the library holds the pack once,
// whole as one import made it.
// A pack's files but the record of its plugin names, which holds the inodes and times of this
// copy's files and so differs from copy to copy.
Contents pack_contents(const fs::path& pack) {
    auto contents = contents_at(pack);
    contents.erase(valheim::kPluginRecordFileName);
    return contents;
}

TEST(RestartAfterKill, PackImportLeavesOneWholePackAndNothingBehind) {
    Machine m;
    const auto library = m.storage->valheim.packs_dir;
    const fs::path sources[] = {m.root / "sources/one", m.root / "sources/two"};
    std::vector<Contents> wholes;
    for (int v = 0; v < 2; ++v) {
        valheim::testing_packs::make_bepinex_source(sources[v], {.config_text = "version " + std::to_string(v)});
        write_file(sources[v] / "BepInEx/plugins/Big/part.dll", std::string(64, static_cast<char>('a' + v)));
        testing::TempDir reference;
        ASSERT_TRUE(valheim::import_pack_folder(reference.path(), sources[v].string(), "My Pack").ok());
        wholes.push_back(pack_contents(reference / "my-pack"));
    }
    ASSERT_TRUE(valheim::import_pack_folder(library, sources[0].string(), "My Pack").ok());
    const testing::KeptFolder start(m.data);
    const int kills = testing::kill_at_every_file_step(
        m.root.path(), [&] { (void)valheim::import_pack_folder(library, sources[1].string(), "My Pack"); },
        [&](const testing::KillPoint& point) {
            m.restart();
            const std::string what = point.describe();
            EXPECT_EQ(testing::names_in(library), std::vector<std::string>{"my-pack"}) << what;
            expect_one_of(pack_contents(library / "my-pack"), wholes, what);
            auto listed = valheim::list_valheim_packs(library);
            ASSERT_TRUE(listed.ok()) << what;
            EXPECT_EQ(listed->size(), 1u) << what;
            expect_nothing_left_behind(m.root.path(), what);
            start.put_back();
        });
    EXPECT_GT(kills, 0);
}

// A Valheim profile of plugins and configuration files deleted, killed before each file step of
// the deletion and inside each of its writes in turn: after each kill and start-up the profile is
// whole or gone, never a ready-looking runtime without its files, and nothing of a deletion under
// way is left.
TEST(RestartAfterKill, ValheimProfileDeleteLeavesItWholeOrGone) {
    Machine m;
    const auto& valheim = m.storage->valheim;
    const auto profile = valheim.profiles_dir / "p1";
    write_file(profile / "BepInEx/core/BepInEx.Preloader.dll", "preloader");
    for (int i = 0; i < 3; ++i) write_file(profile / "BepInEx/plugins" / ("Mod-" + std::to_string(i)) / "mod.dll", "m");
    for (int i = 0; i < 3; ++i) write_file(profile / "BepInEx/config" / ("c" + std::to_string(i) + ".cfg"), "v = 1");
    const Contents whole = contents_at(profile);
    const testing::KeptFolder start(m.data);
    const int kills = testing::kill_at_every_file_step(
        m.root.path(),
        [&] { (void)valheim::delete_valheim_profile(valheim.profiles_dir, m.storage->valheim.session_slot, "p1"); },
        [&](const testing::KillPoint& point) {
            m.restart();
            const std::string what = point.describe();
            if (fs::exists(profile)) {
                EXPECT_EQ(contents_at(profile), whole) << what;
            }
            expect_nothing_left_behind(valheim.profiles_dir.parent_path(), what);
            start.put_back();
        });
    EXPECT_GT(kills, 0);
}

// A Valheim profile holding a patcher of the player's own, one of the name of the release's and a
// core cut short is prepared from a local package, killed before each file step of the copy into it
// and inside each of its writes in turn: after each kill and start-up the profile's BepInEx folder is
// as it was or has the whole runtime with the player's patcher beside the release's, nothing of the
// copy is left, and the next preparation makes it ready whole.
TEST(RestartAfterKill, ValheimRuntimeCopyLeavesTheProfileAsItWasOrWholeAndNothingBehind) {
    Machine m;
    const auto& valheim = m.storage->valheim;
    const auto repo = m.root / "repo";
    m.env.values["TALLOWBOX_ROOT"] = repo.string();
    const auto package = repo / "runtime-packages/bepinex/5.4.23.5/BepInEx";
    for (int i = 0; i < 3; ++i) write_file(package / "core" / ("Part" + std::to_string(i) + ".dll"), "part");
    write_file(package / "core/BepInEx.Preloader.dll", "preloader");
    write_file(package / "patchers/P.dll", "release patcher");
    const auto bepinex = valheim.profiles_dir / "p1/BepInEx";
    write_file(bepinex / "patchers/Mine.dll", "the player's patcher");
    write_file(bepinex / "patchers/P.dll", "an older release patcher");
    write_file(bepinex / "core/BepInEx.dll", "cut");
    write_file(bepinex / "plugins/Mod/mod.dll", "mod");
    write_file(bepinex / "config/mod.cfg", "value = 1");
    const Contents before = contents_at(bepinex);
    Contents whole = before;
    whole.erase("core/BepInEx.dll");
    for (const auto& [file, content] : contents_at(package / "core")) whole["core/" + file] = content;
    whole["core"] = "<folder>";
    whole["patchers/P.dll"] = "release patcher";
    const auto prepare = [&] {
        return valheim::prepare_valheim_profile(valheim.profiles_dir, valheim.bepinex_cache_dir, "p1");
    };
    const testing::KeptFolder start(m.data);
    const int kills = testing::kill_at_every_file_step(
        m.root.path(), [&] { (void)prepare(); },
        [&](const testing::KillPoint& point) {
            m.restart();
            const std::string what = point.describe();
            expect_one_of(contents_at(bepinex), {before, whole}, what);
            expect_nothing_left_behind(m.data, what);
            EXPECT_TRUE(prepare().ok()) << what;
            EXPECT_EQ(contents_at(bepinex), whole) << what;
            start.put_back();
        });
    EXPECT_GT(kills, 0);
}

// The system's temporary folder ($TMPDIR) points at `folder` while this lives.
class ScopedSystemTemporaryFolder {
public:
    explicit ScopedSystemTemporaryFolder(const fs::path& folder) {
        if (const char* was = std::getenv("TMPDIR")) was_ = was;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedSystemTemporaryFolder() {
        if (was_) {
            ::setenv("TMPDIR", was_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    ScopedSystemTemporaryFolder(const ScopedSystemTemporaryFolder&) = delete;
    ScopedSystemTemporaryFolder& operator=(const ScopedSystemTemporaryFolder&) = delete;

private:
    std::optional<std::string> was_;
};

bool holds_a_download(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "package.zip") return true;
    }
    return false;
}

// A catalog install, killed before each file step of its download, its extraction and its copy into
// the profile, and inside each of its writes in turn: after each kill and start-up the profile holds
// the package whole or not at all, and nothing of the download is left, neither in the data folder
// nor in the system's temporary folder.
TEST(RestartAfterKill, CatalogInstallLeavesNothingOfItsDownloadBehind) {
    Machine m;
    // Kept through the test's own temporary folder, before that is pointed elsewhere.
    const testing::KeptFolder start(m.data);
    const auto temporary = m.root / "tmp";
    fs::create_directories(temporary);
    const ScopedSystemTemporaryFolder scoped_temporary(temporary);
    fs::create_directories(m.root / "tls");
    const auto certificates = testing::make_test_certificates(m.root / "tls");
    auto server = testing::LoopbackServer::https(certificates);
    const auto archive = m.root / "served/mod.zip";
    fs::create_directories(archive.parent_path());
    // Stored, so the download takes several writes.
    const std::string part(192 << 10, 'p');
    testing::write_zip(archive, {{"Mod/plugins/Mod/Mod.dll", "mod"},
                                 {"Mod/plugins/Mod/part.bin", part, testing::ZipEntryToWrite::Method::kStore},
                                 {"Mod/config/mod.cfg", "value = 1"}});
    server->routes().Get("/packages/mod.zip",
                         [body = testing::read_file_text(archive)](const httplib::Request&, httplib::Response& res) {
                             res.set_content(body, "application/zip");
                         });
    m.env.values["TALLOWBOX_CA_FILE"] = certificates.ca_file.string();
    m.env.values["TALLOWBOX_STORAGE_BASE"] = server->base_url();
    const testing::ScopedEndpointOverrides overrides;
    const auto url = server->base_url() + "/packages/mod.zip";
    const auto& profiles = m.storage->valheim.profiles_dir;
    const auto plugin = profiles / "p1/BepInEx/plugins/Mod";
    const Contents whole{{"Mod.dll", "mod"}, {"part.bin", part}};
    int killed_with_a_download = 0;
    const int kills = testing::kill_at_every_file_step(
        m.root.path(),
        [&] {
            // The server starts in the child: forked while its threads run, the child could inherit
            // a lock one of them held.
            server->start();
            (void)valheim::install_valheim_catalog_release(profiles, "p1", url, std::nullopt, std::nullopt,
                                                           std::nullopt);
        },
        [&](const testing::KillPoint& point) {
            const std::string what = point.describe();
            if (!point.finished && holds_a_download(m.data)) ++killed_with_a_download;
            m.restart();
            const auto installed = contents_at(plugin);
            EXPECT_TRUE(installed.empty() || installed == whole) << what;
            if (point.finished) {
                EXPECT_EQ(installed, whole) << what;
            }
            expect_nothing_left_behind(m.data, what);
            EXPECT_EQ(testing::names_in(temporary), std::vector<std::string>{}) << what;
            start.put_back();
        });
    EXPECT_GT(kills, 0);
    EXPECT_GT(killed_with_a_download, 0);
}

}  // namespace
}  // namespace tallowbox
