#include <gtest/gtest.h>

#include <fstream>

#include "core/files/folder_id.h"
#include "core/files/entry_identity.h"
#include "core/files/fs_error.h"
#include "core/files/replace_journal.h"
#include "support/kenshi_fixture.h"
#include "kenshi/play/last_applied.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/play/play_preparation.h"
#include "kenshi/play/plugin_list.h"
#include "platform/services.h"
#include "support/remounted_drive.h"
#include "support/temp_dir.h"
#include "support/fake_clock.h"
#include "support/file_size_limit.h"
#include "support/file_step_kills.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::names_in;
using tallowbox::testing::read_file_text;
using tallowbox::testing::TempDir;
using tallowbox::testing::write_file;

struct PlayFixture {
    TempDir dir;
    fs::path game = dir / "game";
    fs::path backups = dir / "backups";
    fs::path profiles = dir / "profiles";
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.clock = &clock}};

    PlayFixture() {
        write_file(game / "kenshi_x64.exe", "MZ");
        clock.time = sys_days{2026y / 12 / 12} + 18h + 59min + 40s;
    }
    Result<KenshiPlayPreparation> play(const std::string& id = "p1", bool re_kenshi = false) {
        return apply_kenshi_profile_for_play(game, backups, profiles, id, "Profile " + id, re_kenshi);
    }
    fs::path stamp_folder() const { return backups / "20261212T185940Z"; }
};

TEST(KenshiPluginList, TheRuntimeLineIsPlacedOnceOrDropped) {
    struct Case {
        std::string text;
        bool enable;
        std::string expected;
    };
    const Case cases[] = {
        {"A=1\r\n  plugin=re_kenshi  \r\nB=2\r\nPLUGIN=RE_KENSHI", true, "A=1\nPlugin=RE_Kenshi\nB=2\n"},
        {"A=1\r\n  plugin=re_kenshi  \r\nB=2\r\nPLUGIN=RE_KENSHI", false, "A=1\nB=2\n"},
        {"", true, "Plugin=RE_Kenshi\n"},
        {"A=1", false, "A=1\n"},
        {"\n", false, ""},
        {"A=1\n\n", false, "A=1\n"},
        {"A=1\n\n\nB=2", true, "A=1\n\n\nB=2\nPlugin=RE_Kenshi\n"},
        {"  keep  \nA=1\r", false, "  keep  \nA=1\r\n"},
        {"Plugin=RE_Kenshi2\n", true, "Plugin=RE_Kenshi2\nPlugin=RE_Kenshi\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(with_re_kenshi_line(c.text, c.enable), c.expected) << c.text;
}

TEST(KenshiPluginList, FilesAreWrittenOnlyWhenTheirTextChanges) {
    TempDir dir;
    auto file = dir / "Plugins_x64.cfg";
    ASSERT_TRUE(sync_re_kenshi_plugin_line(file, false));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(sync_re_kenshi_plugin_line(file, true));
    EXPECT_EQ(read_file_text(file), "Plugin=RE_Kenshi\n");

    write_file(file, "A=1\nPlugin=RE_Kenshi\n");
    ScopedFsFault no_writes(FsStep::kWrite, dir.path(), std::errc::io_error);
    EXPECT_TRUE(sync_re_kenshi_plugin_line(file, true));
    auto denied = sync_re_kenshi_plugin_line(file, false);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().code, "CONFIG_WRITE");
}

TEST(KenshiPluginList, FailuresNameTheirCause) {
    TempDir dir;
    auto file = dir / "Plugins_x64.cfg";
    write_file(file, "A=\xff\n");
    auto unreadable = sync_re_kenshi_plugin_line(file, true);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, "CONFIG_READ");
    EXPECT_EQ(unreadable.error().message,
              "Tallowbox could not read Plugins_x64.cfg. Confirm the Kenshi install is writable, then try Play again.");

    write_file(file, "A=1\n");
    ScopedFsFault denied(FsStep::kWrite, dir.path(), std::errc::permission_denied);
    auto written = sync_re_kenshi_plugin_line(file, true);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, "PERMISSION_FAILURE");
    EXPECT_EQ(written.error().message,
              "Tallowbox does not have permission to update Plugins_x64.cfg. Close Kenshi and try Play again.");
}

TEST(KenshiLastApplied, TheRecordIsWrittenPrettyAndReadBackInBothForms) {
    TempDir dir;
    LastAppliedProfile record{"p1", "Main", true, "2026-12-12T18:59:41.123+00:00", "/b/x", "/game", 3};
    ASSERT_TRUE(write_last_applied_record(dir / "backups", record));
    EXPECT_EQ(read_file_text(dir / "backups" / "last-applied.json"),
              "{\n  \"profileId\": \"p1\",\n  \"profileName\": \"Main\",\n  \"reKenshiEnabled\": true,\n"
              "  \"appliedAt\": \"2026-12-12T18:59:41.123+00:00\",\n  \"backupPath\": \"/b/x\",\n"
              "  \"installationPath\": \"/game\",\n  \"modsCfgEntryCount\": 3\n}");
    auto read = read_last_applied_record(dir / "backups");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);

    write_file(dir / "backups" / "last-applied.json", R"(["p1","Main",true,"t","/b/x","/game",3] )");
    read = read_last_applied_record(dir / "backups");
    ASSERT_TRUE(read && *read);
    EXPECT_EQ((*read)->applied_at, "t");
}

TEST(KenshiLastApplied, ARecordThatCannotBeUnderstoodIsNoRecord) {
    TempDir dir;
    EXPECT_EQ(read_last_applied_record(dir.path()).value(), std::nullopt);
    const std::string six_keys =
        R"({"profileId":"a","profileName":"A","reKenshiEnabled":true,"appliedAt":"t","backupPath":"b"})";
    for (const std::string& text : std::vector<std::string>{"{}", six_keys, "{nope", six_keys + "x", "[1]"}) {
        write_file(dir / "last-applied.json", text);
        auto read = read_last_applied_record(dir.path());
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, std::nullopt) << text;
    }
    write_file(dir / "last-applied.json", "\xff");
    auto unreadable = read_last_applied_record(dir.path());
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, "STATE_READ");
}

TEST(KenshiPlay, AFreshInstallationAndProfileAreSeededEmpty) {
    PlayFixture f;
    auto played = f.play();
    ASSERT_TRUE(played) << played.error().message;
    EXPECT_EQ(*played, (KenshiPlayPreparation{f.stamp_folder().string(), (f.profiles / "p1" / "mods.cfg").string(),
                                              std::nullopt, std::nullopt, true, true, false}));
    EXPECT_EQ(fs::file_size(f.profiles / "p1" / "mods.cfg"), 0u);
    EXPECT_EQ(fs::file_size(f.game / "data" / "mods.cfg"), 0u);
    EXPECT_FALSE(fs::exists(f.game / "Plugins_x64.cfg"));
    EXPECT_TRUE(fs::is_empty(f.stamp_folder()));
    EXPECT_EQ(read_file_text(f.backups / "last-applied.json"),
              "{\n  \"profileId\": \"p1\",\n  \"profileName\": \"Profile p1\",\n  \"reKenshiEnabled\": false,\n"
              "  \"appliedAt\": \"2026-12-12T18:59:40+00:00\",\n  \"backupPath\": \"" +
                  f.stamp_folder().string() + "\",\n  \"installationPath\": \"" + f.game.string() +
                  "\",\n  \"modsCfgEntryCount\": 0\n}");
}

TEST(KenshiPlay, TheProfileIsAppliedAfterTheGameFilesAreBackedUp) {
    PlayFixture f;
    write_file(f.game / "data" / "mods.cfg", "old.mod\n");
    write_file(f.game / "Plugins_x64.cfg", "A=1\r\n");
    write_file(f.profiles / "p1" / "mods.cfg", "a.mod\r\n#b.mod\r\n");
    f.clock.time += 123ms;
    auto played = f.play("p1", true);
    ASSERT_TRUE(played);
    EXPECT_FALSE(played->mods_cfg_seeded);
    EXPECT_EQ(read_file_text(f.stamp_folder() / "data" / "mods.cfg"), "old.mod\n");
    EXPECT_EQ(read_file_text(f.stamp_folder() / "Plugins_x64.cfg"), "A=1\r\n");
    EXPECT_EQ(read_file_text(f.game / "data" / "mods.cfg"), "a.mod\r\n#b.mod\r\n");
    EXPECT_EQ(read_file_text(f.game / "Plugins_x64.cfg"), "A=1\nPlugin=RE_Kenshi\n");
    auto record = read_last_applied_record(f.backups).value();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mods_cfg_entry_count, 2u);
    EXPECT_EQ(record->applied_at, "2026-12-12T18:59:40.123+00:00");
    EXPECT_TRUE(record->re_kenshi_enabled);
}

TEST(KenshiPlay, ThePreviousRecordTellsWhetherTheProfileChanged) {
    PlayFixture f;
    ASSERT_TRUE(f.play("a"));
    f.clock.time += 1s;
    auto same = f.play("a");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->previous_profile_id, "a");
    EXPECT_EQ(same->previous_profile_name, "Profile a");
    EXPECT_FALSE(same->switched_from_other_profile);

    f.clock.time += 1s;
    auto other = f.play("A");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->switched_from_other_profile);

    write_file(f.backups / "last-applied.json", "\xff");
    auto unreadable = f.play("b");
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->previous_profile_id, std::nullopt);
    EXPECT_FALSE(unreadable->switched_from_other_profile);
}

TEST(KenshiPlay, TwoPlaysInOneSecondKeepBothBackups) {
    PlayFixture f;
    write_file(f.game / "data" / "mods.cfg", "first.mod\n");
    ASSERT_TRUE(f.play("p1"));
    write_file(f.profiles / "p2" / "mods.cfg", "second.mod\n");
    auto second = f.play("p2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->backup_path, f.stamp_folder().string() + "-2");
    EXPECT_EQ(read_file_text(f.stamp_folder() / "data" / "mods.cfg"), "first.mod\n");
    EXPECT_EQ(read_file_text(f.backups / "20261212T185940Z-2" / "data" / "mods.cfg"), "first.mod\n");
    EXPECT_EQ(read_file_text(f.game / "data" / "mods.cfg"), "second.mod\n");
}

// The stamp folders in the backups folder.
std::vector<std::string> backup_folders(const fs::path& backups) {
    std::vector<std::string> names;
    if (!fs::exists(backups)) return names;
    for (const auto& entry : fs::directory_iterator(backups)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    return names;
}

// What a failed Play must leave as it found it: the game's two files, the record, the profile's
// mods.cfg, and no backup folder or temporary file anywhere.
struct PlayFiles {
    std::string live, plugins, record, profile;
    bool operator==(const PlayFiles&) const = default;
};

PlayFiles play_files(const PlayFixture& f) {
    auto text = [](const fs::path& file) { return fs::exists(file) ? read_file_text(file) : "(none)"; };
    return {text(f.game / "data" / "mods.cfg"), text(f.game / "Plugins_x64.cfg"), text(f.backups / "last-applied.json"),
            text(f.profiles / "p2" / "mods.cfg")};
}

void expect_as_it_was(const PlayFixture& f, const PlayFiles& before, const std::vector<std::string>& backups_before,
                      const std::string& what) {
    EXPECT_EQ(play_files(f), before) << what;
    EXPECT_EQ(backup_folders(f.backups), backups_before) << what;
    for (const auto& folder : {f.game, f.game / "data", f.backups}) {
        EXPECT_FALSE(tallowbox::testing::holds_temporaries(folder)) << what << ": " << folder;
    }
}

TEST(KenshiPlay, AFailedPlayLeavesTheGameFolderAndTheRecordAsTheyWere) {
    PlayFixture f;
    ASSERT_TRUE(f.play("p1"));
    write_file(f.game / "Plugins_x64.cfg", "\xff");
    write_file(f.profiles / "p2" / "mods.cfg", "new.mod\n");
    const auto before = play_files(f);
    const auto backups_before = backup_folders(f.backups);
    f.clock.time += 1s;
    auto failed = f.play("p2");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, "CONFIG_READ");
    EXPECT_EQ(failed.error().message,
              "Tallowbox could not read Plugins_x64.cfg. Confirm the Kenshi install is writable, then try Play again. "
              "Kenshi's game folder was left as it was.");
    expect_as_it_was(f, before, backups_before, "unreadable plug-in list");
}

// A full disk at any step that writes: the Play fails before the game folder changes, or puts it
// back, and the backups folder holds no backup of a Play that did not happen.
TEST(KenshiPlay, AFullDiskAtAnyWriteLeavesEverythingAsItWas) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kOpen, FsStep::kWrite, FsStep::kSync,
                            FsStep::kCopy,      FsStep::kLink, FsStep::kRename};
    const std::string scopes[] = {"backups",   "backups/last-applied.json", "game",
                                  "game/data", "game/data/mods.cfg",        "game/Plugins_x64.cfg",
                                  "profiles"};
    int failures = 0;
    for (auto step : steps) {
        for (const auto& scope : scopes) {
            PlayFixture f;
            write_file(f.game / "data" / "mods.cfg", "x.mod\n");
            write_file(f.game / "Plugins_x64.cfg", "A=1\n");
            ASSERT_TRUE(f.play("p1"));
            f.clock.time += 1s;
            write_file(f.profiles / "p2" / "mods.cfg", "a.mod\n");
            const auto before = play_files(f);
            const auto backups_before = backup_folders(f.backups);
            const std::string what = scope + " step " + std::to_string(static_cast<int>(step));
            ScopedFsFault fault(step, f.dir / scope, std::errc::no_space_on_device);
            auto played = f.play("p2", true);
            if (played) continue;
            ++failures;
            const auto& message = played.error().message;
            EXPECT_TRUE(message.ends_with("was left as it was.") ||
                        message.starts_with("Tallowbox could not create a backup folder") ||
                        message.starts_with("Tallowbox could not back up Kenshi config"))
                << what << ": " << message;
            // A write says what happened, and on which disk: the game's or the data folder's. (A file
            // opened to be read fails here too, as no full disk makes it.)
            if (!message.starts_with("Tallowbox could not read")) {
                const auto place = scope.starts_with("game") ? f.game : f.dir / "backups";
                EXPECT_NE(message.find("There is no space left on the disk that holds " + place.string() + ":"),
                          std::string::npos)
                    << what << ": " << message;
                EXPECT_EQ(message.find("permission"), std::string::npos) << what << ": " << message;
            }
            expect_as_it_was(f, before, backups_before, what);
        }
    }
    EXPECT_GT(failures, 20);
}

TEST(KenshiPlay, EachStepFailsWithItsOwnWords) {
    struct Case {
        FsStep step;
        std::string scope;  // relative to the fixture folder
        std::errc error;
        std::string code;
        std::string message;  // "<folder>" stands for `folder`, the data folder the message names
        std::string folder = {};
    };
    const std::string backup_folder =
        "Tallowbox could not create a backup folder before changing Kenshi. Check the permissions of <folder> in "
        "Tallowbox's data folder. Then try Play again.";
    const std::string backup_file =
        "Tallowbox could not back up Kenshi config before changing it. Check the permissions of <folder> in "
        "Tallowbox's data folder. Then try Play again.";
    const std::string as_it_was = " Kenshi's game folder was left as it was.";
    const Case cases[] = {
        {FsStep::kCreateDir, "backups", std::errc::io_error, "BACKUP_FAILED", backup_folder, "backups"},
        // The backup is copied under a temporary name in a private folder, then renamed; the
        // message names the backups folder.
        {FsStep::kCopy, "backups", std::errc::io_error, "BACKUP_FAILED", backup_file, "backups"},
        {FsStep::kRename, "backups", std::errc::io_error, "BACKUP_FAILED", backup_file, "backups"},
        {FsStep::kCreateDir, "game/data", std::errc::io_error, "CONFIG_WRITE",
         "Tallowbox could not create the Kenshi data folder. Confirm the install is writable." + as_it_was},
        {FsStep::kOpen, "game/data", std::errc::permission_denied, "PERMISSION_FAILURE",
         "Tallowbox does not have permission to update data/mods.cfg. Close Kenshi and try Play again." + as_it_was},
        {FsStep::kWrite, "game/data", std::errc::io_error, "CONFIG_WRITE",
         "Tallowbox could not update data/mods.cfg. Confirm the Kenshi install is writable, then try Play again." +
             as_it_was},
        {FsStep::kRename, "game/Plugins_x64.cfg", std::errc::io_error, "CONFIG_WRITE",
         "Tallowbox could not update Plugins_x64.cfg. Confirm the Kenshi install is writable, then try Play again." +
             as_it_was},
        {FsStep::kRename, "backups/last-applied.json", std::errc::io_error, "STATE_WRITE",
         "Tallowbox could not save the last Kenshi Play record. Check the permissions of <folder> in Tallowbox's data "
         "folder." +
             as_it_was,
         "backups"},
    };
    for (const auto& c : cases) {
        PlayFixture f;
        write_file(f.game / "data" / "mods.cfg", "x.mod\n");
        write_file(f.game / "Plugins_x64.cfg", "A=1\nPlugin=RE_Kenshi\n");
        write_file(f.profiles / "p1" / "mods.cfg", "a.mod\n");
        ScopedFsFault fault(c.step, f.dir / c.scope, c.error);
        auto played = f.play();
        ASSERT_FALSE(played) << c.scope;
        EXPECT_EQ(played.error().code, c.code) << c.scope;
        std::string message = c.message;
        if (auto at = message.find("<folder>"); at != std::string::npos) {
            message.replace(at, 8, (f.dir / c.folder).string());
        }
        EXPECT_EQ(played.error().message, message) << c.scope;
        EXPECT_EQ(read_file_text(f.game / "data" / "mods.cfg"), "x.mod\n") << c.scope;
        EXPECT_EQ(read_file_text(f.game / "Plugins_x64.cfg"), "A=1\nPlugin=RE_Kenshi\n") << c.scope;
        EXPECT_FALSE(fs::exists(f.backups / "last-applied.json")) << c.scope;
        EXPECT_EQ(backup_folders(f.backups), std::vector<std::string>{}) << c.scope;
    }
}

TEST(KenshiPlay, TheProfileIdIsCheckedBeforeAnythingIsWritten) {
    PlayFixture f;
    auto bad_id = f.play("../p1");
    ASSERT_FALSE(bad_id);
    EXPECT_EQ(bad_id.error().code, "INVALID_PROFILE");
    EXPECT_FALSE(fs::exists(f.backups));
    EXPECT_FALSE(fs::exists(f.profiles));
}

// The profile's load order is read once: what the game gets is what the record counts, even when
// the file changes after that read (here: it can no longer be opened).
TEST(KenshiPlay, TheLoadOrderAppliedIsTheOneRead) {
    PlayFixture f;
    write_file(f.profiles / "p1" / "mods.cfg", "a.mod\nb.mod\n");
    ScopedFsFault changed_after_one_read(FsStep::kOpen, f.profiles / "p1" / "mods.cfg", std::errc::io_error, 1);
    auto played = f.play();
    ASSERT_TRUE(played) << played.error().message;
    EXPECT_EQ(read_file_text(f.game / "data" / "mods.cfg"), "a.mod\nb.mod\n");
    EXPECT_EQ(read_last_applied_record(f.backups).value()->mods_cfg_entry_count, 2u);
}

// Whether a file of ours in `folder` holds `text`: the game's old load order kept aside.
bool kept_aside(const fs::path& folder, const std::string& text) {
    if (!fs::exists(folder)) return false;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".tallowbox-") && read_file_text(entry.path()) == text) {
            return true;
        }
    }
    return false;
}

// Kills a Play of p1 at the first of its file steps where the game's load order is already p1's and
// its old one is kept aside, the switch under way (each earlier kill put back before the next).
void kill_mid_switch(PlayFixture& f, const std::string& old_order) {
    const auto journal = kenshi_play_switch_journal(f.backups);
    const auto profile_order = read_file_text(f.profiles / "p1" / "mods.cfg");
    for (int at = 1;; ++at) {
        ASSERT_TRUE(testing::killed_before_file_step({}, at, [&] { (void)f.play("p1", true); })) << "no kill left it";
        if (fs::exists(journal) && read_file_text(f.game / "data" / "mods.cfg") == profile_order &&
            kept_aside(f.game / "data", old_order)) {
            return;
        }
        (void)put_back_interrupted_play(f.backups, {}, fs::file_time_type::clock::now());
    }
}

// A switch a kill left that cannot be put back yet (its kept old files the only copies of the game's
// files) stops the next Play before it sweeps or records anything, and is put back once it can be.
TEST(KenshiPlay, AnEarlierSwitchThatCannotBePutBackStopsThePlay) {
    PlayFixture f;
    write_file(f.game / "data" / "mods.cfg", "old.mod\n");
    write_file(f.profiles / "p1" / "mods.cfg", "new.mod\n");
    const auto journal = kenshi_play_switch_journal(f.backups);
    // The first kill after the game's load order took the new file, its old one kept aside.
    kill_mid_switch(f, "old.mod\n");
    {
        ScopedFsFault stuck(FsStep::kRename, f.game / "data", std::errc::io_error);
        auto refused = f.play("p1");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, "CONFIG_WRITE");
        EXPECT_TRUE(fs::exists(journal));
        EXPECT_TRUE(kept_aside(f.game / "data", "old.mod\n"));
    }
    ASSERT_TRUE(f.play("p1"));
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(kept_aside(f.game / "data", "old.mod\n"));
    EXPECT_EQ(read_file_text(f.game / "data" / "mods.cfg"), "new.mod\n");
    // The private folders of Plays killed before their backup was recorded are the start-up sweep's.
    auto backups = backup_folders(f.backups);
    std::erase_if(backups, [](const std::string& name) { return name.starts_with("."); });
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(read_file_text(f.backups / backups.front() / "data" / "mods.cfg"), "old.mod\n");
}

// The game's load order rewritten in place (truncated and written: the same file, here longer) after
// a Play was killed with it switched: the put-back leaves the player's text, as it leaves a file
// saved there since, and puts back the rest.
TEST(KenshiPlay, ALoadOrderRewrittenInPlaceAfterAKilledPlayStays) {
    PlayFixture f;
    write_file(f.game / "data" / "mods.cfg", "old.mod\n");
    write_file(f.game / "Plugins_x64.cfg", "A=1\n");
    write_file(f.profiles / "p1" / "mods.cfg", "new.mod\n");
    kill_mid_switch(f, "old.mod\n");
    const auto live = f.game / "data" / "mods.cfg";
    const auto switched = folder_id(live);
    std::ofstream(live, std::ios::binary | std::ios::trunc) << "the player's own.mod\n";
    ASSERT_EQ(folder_id(live), switched);

    (void)put_back_interrupted_play(f.backups, {}, fs::file_time_type::clock::now());
    EXPECT_EQ(read_file_text(live), "the player's own.mod\n");
    EXPECT_EQ(read_file_text(f.game / "Plugins_x64.cfg"), "A=1\n");
    EXPECT_FALSE(fs::exists(f.backups / "last-applied.json"));
    EXPECT_FALSE(fs::exists(kenshi_play_switch_journal(f.backups)));
    for (const auto& folder : {f.game, f.game / "data"}) EXPECT_FALSE(testing::holds_temporaries(folder)) << folder;
}

// Killed with the game's load order switched, then the game folder renamed on its drive: the start
// finds the game nowhere, puts the last Play's record back (it never changed) and keeps everything
// else the switch names, set aside to wait; the next command at the new path puts the game's files
// back there and sweeps what the Play left. So too on a drive that numbers its files anew at each
// mount, mounted again meanwhile, where the game folder is told by the switch's own files in it, and
// where the game folder was copied elsewhere and the first removed (as Steam moves a game to another
// library), where it is told by whole copies of those files.
TEST(KenshiPlay, AKilledPlayIsPutBackWhereItsGameFolderIsNow) {
    struct Case {
        std::string what;
        bool renumbering;
        bool copied;
    };
    for (const auto& [what, renumbering, copied] :
         {Case{"lasting", false, false}, Case{"renumbering", true, false}, Case{"copied elsewhere", false, true}}) {
        std::optional<testing::RemountedDrive> drive;
        if (renumbering) drive.emplace(testing::RemountedDrive::Kind::kRenumbering);
        PlayFixture f;
        write_file(f.game / "data" / "mods.cfg", "old.mod\n");
        write_file(f.game / "Plugins_x64.cfg", "A=1\n");
        write_file(f.profiles / "p0" / "mods.cfg", "old.mod\n");
        write_file(f.profiles / "p1" / "mods.cfg", "new.mod\n");
        ASSERT_TRUE(f.play("p0")) << what;
        const auto record = read_file_text(f.backups / "last-applied.json");
        const auto backups_before = backup_folders(f.backups);
        f.clock.time += 1s;
        kill_mid_switch(f, "old.mod\n");
        if (drive) drive->mount_again();
        const auto moved = f.dir / "moved";
        if (copied) {
            fs::copy(f.game, moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            fs::remove_all(f.game);
        } else {
            fs::rename(f.game, moved);
        }

        EXPECT_FALSE(put_back_interrupted_play(f.backups, {}, fs::file_time_type::clock::now())) << what;
        EXPECT_EQ(read_file_text(f.backups / "last-applied.json"), record) << what;
        EXPECT_FALSE(fs::exists(kenshi_play_switch_journal(f.backups))) << what;
        const auto waiting = kenshi_waiting_play_switches_dir(f.backups);
        EXPECT_EQ(names_in(waiting).size(), 1u) << what;
        EXPECT_EQ(read_file_text(moved / "data" / "mods.cfg"), "new.mod\n") << what;
        EXPECT_TRUE(kept_aside(moved / "data", "old.mod\n")) << what;
        EXPECT_TRUE(interrupted_play_names(f.backups, moved / "data")) << what;
        EXPECT_FALSE(interrupted_play_names(f.backups, f.backups)) << what;

        put_back_waiting_plays(f.backups, moved);
        EXPECT_EQ(read_file_text(moved / "data" / "mods.cfg"), "old.mod\n") << what;
        EXPECT_EQ(read_file_text(moved / "Plugins_x64.cfg"), "A=1\n") << what;
        EXPECT_EQ(read_file_text(f.backups / "last-applied.json"), record) << what;
        for (const auto& folder : {moved, moved / "data"}) {
            EXPECT_FALSE(testing::holds_temporaries(folder)) << what << " " << folder;
        }
        EXPECT_TRUE(names_in(waiting).empty()) << what;
        auto backups = backup_folders(f.backups);
        std::erase_if(backups, [](const std::string& name) { return name.starts_with("."); });
        EXPECT_EQ(backups, backups_before) << what;
    }
}

// A switch's journal that names only where to sweep (before its files were named, or after they were
// carried out), its game folder renamed since: on a drive whose files keep their numbers the folder
// may be found again, so the journal waits; on one that numbers them anew, the folder, named by
// where it is, cannot be, and nothing of the player's is in the journal: it goes.
TEST(KenshiPlay, ASweepOnlySwitchWhoseFolderCannotBeFoundAgainGoes) {
    for (const bool renumbering : {false, true}) {
        const std::string what = renumbering ? "renumbering" : "lasting";
        std::optional<testing::RemountedDrive> drive;
        if (renumbering) drive.emplace(testing::RemountedDrive::Kind::kRenumbering);
        PlayFixture f;
        const auto journal = kenshi_play_switch_journal(f.backups);
        fs::create_directories(f.backups);
        const auto game = fs::absolute(f.game);
        ASSERT_TRUE(write_replace_journal(journal, ReplaceJournal{{{game, place_identity(game)}}, {}, {}, false}))
            << what;
        if (drive) drive->mount_again();
        fs::rename(f.game, f.dir / "moved");

        EXPECT_FALSE(put_back_interrupted_play(f.backups, {}, fs::file_time_type::clock::now())) << what;
        EXPECT_FALSE(fs::exists(journal)) << what;
        EXPECT_EQ(names_in(kenshi_waiting_play_switches_dir(f.backups)).size(), renumbering ? 0u : 1u) << what;
    }
}

TEST(KenshiPlay, TheLiveWriteNeedsAProfileFile) {
    TempDir dir;
    write_file(dir / "game" / "kenshi_x64.exe", "MZ");
    auto written = write_live_mods_cfg(dir / "game", dir / "profiles" / "p1" / "mods.cfg");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, "PROFILE_READ");
    EXPECT_EQ(written.error().message,
              "This profile does not own a mods.cfg yet. Add mods, install a pack, or Play once to seed it.");
}

}  // namespace
}  // namespace tallowbox::kenshi
