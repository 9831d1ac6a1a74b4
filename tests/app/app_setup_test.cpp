#include <gtest/gtest.h>

#include "app/app_setup.h"
#include "core/files/fs_error.h"
#include "kenshi/play/interrupted_plays.h"
#include "kenshi/play/last_applied.h"
#include "kenshi/play/play_preparation.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "kenshi/re_kenshi/cached_runtime.h"
#include "kenshi/re_kenshi/runtime_catalog.h"
#include "valheim/config/config_files.h"
#include "valheim/profiles/profile_workspace.h"
#include "support/fake_env.h"
#include "support/kenshi_fixture.h"
#include "support/log_capture.h"
#include "support/stored_state.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

struct SetupFixture {
    testing::TempDir root;
    testing::FakeEnv env;
    SetupFixture() { env.values = {{"HOME", (root / "home").string()}}; }
    platform::XdgPathResolver resolver() const { return platform::XdgPathResolver(env, "com.tallowbox.desktop"); }
};

TEST(AppSetup, FreshStartCreatesOnlyTheDataAndLogFoldersAndLogsTheMilestoneOnce) {
    SetupFixture f;
    testing::LogCapture capture;
    bool closed = false;
    auto storage = app_setup(f.resolver(),
                             {.start_logging = {}, .close_leftover_session_window = [&] { closed = true; }});
    ASSERT_TRUE(storage.ok()) << storage.error();
    auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    auto logs = f.root / "home/.local/state/com.tallowbox.desktop/logs";
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_TRUE(std::filesystem::is_directory(logs));
    EXPECT_EQ(testing::names_in(data), std::vector<std::string>{"tallowbox.lock"});
    EXPECT_TRUE(closed);
    EXPECT_EQ(capture.records(),
              std::vector<std::string>{"[tallowbox_desktop][INFO] tallowbox desktop milestone 2 started"});

    const auto& s = **storage;
    EXPECT_EQ(s.state.state_file, data / "state-v1.json");
    EXPECT_EQ(s.kenshi.snapshots_dir, data / "snapshots/kenshi");
    EXPECT_EQ(s.re_kenshi.cache_dir, data / "runtime-cache/re-kenshi");
    EXPECT_EQ(s.valheim.bepinex_cache_dir, data / "runtime-cache/bepinex");
    EXPECT_EQ(s.valheim.packs_dir, data / "packs/valheim");
    EXPECT_EQ(s.valheim.profiles_dir, data / "profiles/valheim");
    EXPECT_EQ(s.kenshi.backups_dir, data / "backups/kenshi");
    EXPECT_EQ(s.kenshi.profiles_dir, data / "profiles/kenshi");
    EXPECT_EQ(s.auth.auth_session_file, data / "auth-session-v1.json");
    auto loaded = (*storage)->state.state_lock.lock();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE((*loaded)->loaded);
}

TEST(AppSetup, XdgVariablesChooseTheFoldersAndExistingContentIsLeftAlone) {
    SetupFixture f;
    f.env.values["XDG_DATA_HOME"] = (f.root / "data").string();
    f.env.values["XDG_STATE_HOME"] = (f.root / "state").string();
    testing::write_file(f.root / "data/com.tallowbox.desktop/state-v1.json", "{}");
    auto storage = app_setup(f.resolver(), {});
    ASSERT_TRUE(storage.ok());
    EXPECT_EQ(testing::read_file_text((*storage)->state.state_file), "{}");
    EXPECT_TRUE(std::filesystem::is_directory(f.root / "state/com.tallowbox.desktop/logs"));
}

TEST(AppSetup, AFileWhereTheDataFolderBelongsStopsSetUp) {
    SetupFixture f;
    testing::write_file(f.root / "home/.local/share/com.tallowbox.desktop", "not a folder");
    auto storage = app_setup(f.resolver(), {});
    ASSERT_FALSE(storage.ok());
    EXPECT_NE(storage.error().find("com.tallowbox.desktop"), std::string::npos) << storage.error();
}

TEST(AppSetup, LeftoverTemporaryFilesOfInterruptedSavesAreRemovedWhereSavesWrite) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    const auto config = data / "profiles/valheim/p1/BepInEx/config";
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto leave = [&](const fs::path& file, fs::file_time_type written) {
        testing::write_file(file, "partial");
        fs::last_write_time(file, written);
    };
    // The names this version gives, and those of earlier versions.
    const fs::path removed[] = {data / ".tallowbox-tmp-Ab12Z9", data / ".tmpAb12Z9",
                                data / "snapshots/kenshi/.tmp000000", config / ".tmpzzzzzz"};
    const fs::path kept[] = {
        data / ".tallowbox-tmp-Ab12Z",                    // one character short
        data / ".tmpAb12Z",                               // one character short
        data / ".tmpAb12Z90",                             // one too many
        data / ".tmpAb-2Z9",                              // not a letter or digit
        data / "x.tmpAb12Z9",                             // not the whole name
        data / "profiles/valheim/p1/BepInEx/.tmpAb12Z9",  // not a folder that saves write into
        config / "sub/.tmpAb12Z9",                        // below one
        data / "packs/valheim/.tmpAb12Z9",
    };
    for (const auto& file : removed) leave(file, before);
    for (const auto& file : kept) leave(file, before);
    leave(data / ".tmpNEWER1", fs::file_time_type::clock::now() + std::chrono::hours(1));  // written after the start
    fs::create_directories(data / ".tmpFOLDER");
    fs::create_symlink(data / ".tmpAb12Z", data / ".tmpLINK00");
    testing::write_file(config / "a.cfg", "kept");

    testing::LogCapture capture;
    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    for (const auto& file : removed) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(data / ".tmpNEWER1"));
    EXPECT_TRUE(fs::is_directory(data / ".tmpFOLDER"));
    EXPECT_TRUE(fs::is_symlink(data / ".tmpLINK00"));
    EXPECT_EQ(testing::read_file_text(config / "a.cfg"), "kept");
    EXPECT_EQ(capture.records(),
              (std::vector<std::string>{"[tallowbox_desktop][INFO] Removed 4 leftover temporary files",
                                        "[tallowbox_desktop][INFO] tallowbox desktop milestone 2 started"}));
}

// A save or restore of a configuration file in a sub-folder writes its temporary files beside it:
// start-up finds them at any depth of a workspace's configuration. Plugins keep files of their own
// there, so only this version's names go, never anything reached through a link, and nothing
// written after the start.
TEST(AppSetup, LeftoverTemporaryFilesBelowAWorkspacesConfigurationAreRemoved) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    const auto profiles = data / "profiles/valheim";
    const auto config = profiles / "p1/BepInEx/config";
    const auto outside = f.root / "elsewhere";
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto leave = [&](const fs::path& file, fs::file_time_type written) {
        testing::write_file(file, "partial");
        fs::last_write_time(file, written);
    };
    const fs::path removed[] = {
        config / "MonsterLabZ/.tallowbox-tmp-Ab12Z9",
        config / "MonsterLabZ/Spawns/Deep/.tallowbox-tmp-Cd34Y8",
        profiles / "p2/BepInEx/config/sub/.tallowbox-tmp-Ef56X7",
    };
    const fs::path kept[] = {
        config / "MonsterLabZ/.tmpAb12Z9",                     // an earlier version's name, never written below the top
        config / "MonsterLabZ/.tallowbox-tmp-Ab12Z",           // one character short
        config / "MonsterLabZ/x.cfg",                          // the plugin's own
        config / "MonsterLabZ/x.cfg.previous",                 // a save's previous copy
        outside / "linked/.tallowbox-tmp-Linked",              // reached through a link below the configuration
        outside / "bepinex/config/sub/.tallowbox-tmp-Linked",  // through a workspace's linked BepInEx folder
        profiles / "p1/BepInEx/plugins/Mod/.tallowbox-tmp-Plugin",  // not below the configuration
    };
    for (const auto& file : removed) leave(file, before);
    for (const auto& file : kept) leave(file, before);
    leave(config / "MonsterLabZ/.tallowbox-tmp-NEWER1", fs::file_time_type::clock::now() + std::chrono::hours(1));
    fs::create_directories(config / "MonsterLabZ/.tallowbox-tmp-Folder");
    fs::create_symlink(config / "MonsterLabZ/x.cfg", config / "MonsterLabZ/.tallowbox-tmp-Link00");
    fs::create_directory_symlink(outside / "linked", config / "Linked");
    fs::create_directories(profiles / "p3");
    fs::create_directory_symlink(outside / "bepinex", profiles / "p3/BepInEx");

    testing::LogCapture capture;
    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    for (const auto& file : removed) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(config / "MonsterLabZ/.tallowbox-tmp-NEWER1"));
    EXPECT_TRUE(fs::is_directory(config / "MonsterLabZ/.tallowbox-tmp-Folder"));
    EXPECT_TRUE(fs::is_symlink(config / "MonsterLabZ/.tallowbox-tmp-Link00"));
    EXPECT_EQ(capture.records(),
              (std::vector<std::string>{"[tallowbox_desktop][INFO] Removed 3 leftover temporary configuration files",
                                        "[tallowbox_desktop][INFO] tallowbox desktop milestone 2 started"}));
}

TEST(AppSetup, EveryFolderAWriterMakesTemporaryFilesInIsSwept) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    auto storage = make_app_storage(data);
    const auto re_kenshi = storage->re_kenshi.cache_dir;
    // Each folder as its writer names it.
    const fs::path folders[] = {
        storage->state.state_file.parent_path(),
        storage->auth.auth_session_file.parent_path(),
        storage->kenshi.snapshots_dir,
        kenshi::kenshi_mod_swaps_dir(storage->kenshi.backups_dir),
        kenshi::last_applied_file(storage->kenshi.backups_dir).parent_path(),
        storage->kenshi.backups_dir / "20261212T185940Z",  // a Play's backup of the game's files
        storage->kenshi.backups_dir / "20261212T185940Z" / "data",
        (re_kenshi / kenshi::kRuntimeCatalogFile).parent_path(),
        kenshi::cached_runtime_manifest_path(re_kenshi, "0.3.6").value().parent_path(),
        kenshi::re_kenshi_installer_path(re_kenshi, "0.3.6").parent_path(),
        valheim::bepinex_archive_path(storage->valheim.bepinex_cache_dir, "5.4.23").parent_path(),
        valheim::plugin_config_folder(storage->valheim.profiles_dir / "p1"),
        storage->valheim.profiles_dir / "p1" / "pack-baseline" / "config",
        (storage->valheim.profiles_dir / "p1" / "BepInEx" / valheim::kBepinexPreloader).parent_path(),
        storage->valheim.profiles_dir / "p1" / "BepInEx" / "patchers",
        storage->valheim.profiles_dir / "p1",
        kenshi::profile_mods_cfg_path(storage->kenshi.profiles_dir, "p1").value().parent_path(),
    };
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& folder : folders) {
        testing::write_file(folder / ".tmpKilled", "partial");
        fs::last_write_time(folder / ".tmpKilled", before);
    }
    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    for (const auto& folder : folders) EXPECT_FALSE(fs::exists(folder / ".tmpKilled")) << folder;
}

TEST(AppSetup, FolderReplacementsAKillLeftAreRemovedUnlessTheyHoldTheOnlyOldCopy) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    const auto profile = data / "profiles/valheim/p1";
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Where replace_folder_whole makes its private folder: a level above the folder it replaces
    // (a Kenshi mod backup replaces its stamp folder <backups>/<profile>/<stamp>, a pack install a
    // whole Valheim workspace, a runtime's copy into a profile its BepInEx folder, a BepInEx package
    // fill <cache>/<version>/package). Kenshi backups and pack imports fill a private folder of their
    // own folder before it takes its name.
    const fs::path aboves[] = {profile,
                               profile / "BepInEx",
                               data / "backups/kenshi",
                               data / "profiles",
                               data / "profiles/valheim",
                               data / "packs/valheim",
                               data / "runtime-cache/bepinex"};
    struct Case {
        std::string name;
        std::vector<std::string> entries;  // folders inside it
        bool removed;
    };
    const Case cases[] = {
        {".tallowbox-tmp-Filled", {"plugins"}, true},                  // killed while the copy was made
        {".tallowbox-tmp-Swappd", {"plugins.old"}, true},              // killed after the swap
        {".tmpAb12Z9", {"core"}, false},                               // an earlier version's, or a plugin's
        {".tallowbox-tmp-Midswp", {"plugins", "plugins.old"}, false},  // between the renames: the only old copy
        {".tallowbox-tmp-Ab12Z", {"plugins"}, false},                  // one character short
    };
    for (const auto& above : aboves) {
        for (const auto& c : cases) {
            for (const auto& entry : c.entries) testing::write_file(above / c.name / entry / "Mod.dll", "mod");
            fs::last_write_time(above / c.name, before);
        }
        testing::write_file(above / ".tallowbox-tmp-Newer1/plugins/Mod.dll", "being made");
        fs::last_write_time(above / ".tallowbox-tmp-Newer1", fs::file_time_type::clock::now() + std::chrono::hours(1));
        fs::create_symlink(above / ".tallowbox-tmp-Filled", above / ".tallowbox-tmp-Link00");
    }

    // Killed between the renames where the folder recorded its target: the old folder goes back.
    const auto recorded = data / "profiles/.tallowbox-tmp-Record";
    testing::write_file(recorded / "p2/BepInEx/Mod.dll", "new");
    testing::write_file(recorded / "p2.old/BepInEx/Mod.dll", "old");
    testing::write_file(recorded / "target", (data / "profiles/valheim/p2").string());
    fs::last_write_time(recorded, before);

    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    EXPECT_FALSE(fs::exists(recorded));
    EXPECT_EQ(testing::read_file_text(data / "profiles/valheim/p2/BepInEx/Mod.dll"), "old");
    for (const auto& above : aboves) {
        for (const auto& c : cases) EXPECT_EQ(fs::exists(above / c.name), !c.removed) << above / c.name;
        EXPECT_TRUE(fs::exists(above / ".tallowbox-tmp-Newer1/plugins/Mod.dll")) << above;  // changed after the start
        EXPECT_TRUE(fs::is_symlink(above / ".tallowbox-tmp-Link00")) << above;
    }
}

// A Play or a launch killed between writing a temporary file in a game folder and renaming it:
// start-up clears it out of every game folder the stored state names, and nothing else there.
TEST(AppSetup, TemporaryFilesAKillLeftInStoredGameFoldersAreRemoved) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    const auto kenshi = f.root / "home/.local/share/Steam/steamapps/common/Kenshi";
    const auto valheim = f.root / "games/Valheim";
    const auto chosen = f.root / "games/Kenshi";
    const std::string state = testing::state_with_installations(
        {{"kenshi", kenshi.string()}, {"valheim", valheim.string()}}, {{"kenshi", chosen.string()}});
    testing::write_file(data / "state-v1.json", state);
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const fs::path swept[] = {kenshi, kenshi / "data", chosen, chosen / "data", valheim};
    const fs::path kept[] = {kenshi / "mods", valheim / "BepInEx"};
    for (const auto& folder : swept) testing::write_file(folder / ".tallowbox-tmp-Killed", "partial");
    for (const auto& folder : kept) testing::write_file(folder / ".tallowbox-tmp-Killed", "not where we write");
    for (const auto& folder : {kenshi, valheim}) testing::write_file(folder / ".tmpAb12Z9", "another program's");
    for (const auto& folder : swept) fs::last_write_time(folder / ".tallowbox-tmp-Killed", before);
    for (const auto& folder : kept) fs::last_write_time(folder / ".tallowbox-tmp-Killed", before);

    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    for (const auto& folder : swept) EXPECT_FALSE(fs::exists(folder / ".tallowbox-tmp-Killed")) << folder;
    for (const auto& folder : kept) EXPECT_TRUE(fs::exists(folder / ".tallowbox-tmp-Killed")) << folder;
    for (const auto& folder : {kenshi, valheim}) EXPECT_TRUE(fs::exists(folder / ".tmpAb12Z9")) << folder;
}

// A Play whose switch of the game's files could not be put back (its load order's old file kept
// aside, the only copy of it): a start that cannot put it back either leaves that file, and every
// other the switch still names, through its sweeps; the next start that can puts it back.
TEST(AppSetup, TheOldFilesOfASwitchNotPutBackOutlastTheSweeps) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    const auto kenshi = f.root / "home/.local/share/Steam/steamapps/common/Kenshi";
    const auto storage = make_app_storage(data);
    testing::write_file(data / "state-v1.json", testing::state_with_installations({{"kenshi", kenshi.string()}}));
    testing::make_valid_kenshi(kenshi);
    testing::write_file(kenshi / "data/mods.cfg", "old.mod\n");
    testing::write_file(storage->kenshi.profiles_dir / "p1/mods.cfg", "new.mod\n");
    {
        // The switch's rename into the data folder goes through (a rename meets a fault at both its
        // ends); putting it back does not, after the plug-in list's rename failed.
        ScopedFsFault put_back_blocked(FsStep::kRename, kenshi / "data", std::errc::io_error, 2);
        ScopedFsFault plugins(FsStep::kRename, kenshi / "Plugins_x64.cfg", std::errc::io_error);
        ASSERT_FALSE(kenshi::apply_kenshi_profile_for_play(kenshi, storage->kenshi.backups_dir,
                                                           storage->kenshi.profiles_dir, "p1", "p1", true));
    }
    auto ours = [&] { return testing::names_in(kenshi / "data").size() - 1; };
    ASSERT_EQ(testing::read_file_text(kenshi / "data/mods.cfg"), "new.mod\n");
    const auto kept = ours();
    ASSERT_GE(kept, 1u);
    {
        ScopedFsFault still_blocked(FsStep::kRename, kenshi / "data", std::errc::io_error);
        ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    }
    EXPECT_EQ(ours(), kept);
    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    EXPECT_EQ(testing::read_file_text(kenshi / "data/mods.cfg"), "old.mod\n");
    EXPECT_EQ(testing::names_in(kenshi / "data"), std::vector<std::string>{"mods.cfg"});
    EXPECT_FALSE(fs::exists(kenshi::kenshi_play_switch_journal(storage->kenshi.backups_dir)));
}

// Earlier versions claimed a backup's stamp folder before filling it: a kill left it empty.
TEST(AppSetup, BackupFoldersThatHoldNothingAreRemoved) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto backups = f.root / "home/.local/share/com.tallowbox.desktop/backups/kenshi";
    const fs::path emptied[] = {backups / "p1/20261212T185940Z", backups / "p1/20261212T185941Z-2/mods",
                                backups / "20261212T185942Z", backups / "20261212T185943Z/data"};
    const fs::path kept[] = {backups / "p1/20261212T185944Z/mods/Dark/Dark.mod",  // a whole mod backup
                             backups / "20261212T185945Z/Plugins_x64.cfg",        // a Play's backup
                             backups / "p1/notes/x"};                             // not named like a stamp
    const auto named = backups / "20261212T185946Z";  // empty, and the last Play record names it
    for (const auto& folder : emptied) fs::create_directories(folder);
    for (const auto& file : kept) testing::write_file(file, "kept");
    fs::create_directories(named);
    ASSERT_TRUE(kenshi::write_last_applied_record(backups, {"p1", "P1", false, "t", named.string(), "/game", 0}));

    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    for (const auto& folder : emptied) {
        const auto stamp = folder.filename() == "mods" || folder.filename() == "data" ? folder.parent_path() : folder;
        EXPECT_FALSE(fs::exists(stamp)) << stamp;
    }
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::is_directory(named));
}

// A second copy on the data folder must not take the first one's work under way for a kill's
// leftovers: it refuses before it settles, sweeps or logs anything.
TEST(AppSetup, WhileAnotherCopyHoldsTheDataFolderSetUpRefusesAndChangesNothing) {
    namespace fs = std::filesystem;
    SetupFixture f;
    const auto data = f.root / "home/.local/share/com.tallowbox.desktop";
    auto first = app_setup(f.resolver(), {});
    ASSERT_TRUE(first.ok()) << first.error();
    // The first copy's saves, backups and folder replacements under way, aged like a kill's.
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto saving = data / ".tallowbox-tmp-Ab12Z9";
    const auto backup = data / "backups/kenshi/20261212T185940Z";
    const auto replacing = data / "profiles/.tallowbox-tmp-Record";
    testing::write_file(saving, "being written");
    fs::create_directories(backup);
    testing::write_file(replacing / "p2/BepInEx/Mod.dll", "new");
    testing::write_file(replacing / "p2.old/BepInEx/Mod.dll", "old");
    testing::write_file(replacing / "target", (data / "profiles/valheim/p2").string());
    fs::create_directories(data / "profiles/valheim");
    for (const auto& path : {saving, backup, replacing}) fs::last_write_time(path, before);
    const auto held = testing::contents_at(f.root.path());

    testing::LogCapture capture;
    auto second = app_setup(f.resolver(), {});
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "another copy of Tallowbox is already using the data folder " + data.string() +
                                  "; close it, then start again");
    EXPECT_EQ(testing::contents_at(f.root.path()), held);
    EXPECT_TRUE(capture.records().empty());

    // Once the first copy has ended, the next start settles them.
    first->reset();
    ASSERT_TRUE(app_setup(f.resolver(), {}).ok());
    for (const auto& path : {saving, backup, replacing}) EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_EQ(testing::read_file_text(data / "profiles/valheim/p2/BepInEx/Mod.dll"), "old");
}

TEST(AppSetup, NoHomeAndNoXdgVariablesIsASetUpError) {
    testing::FakeEnv env;
    platform::XdgPathResolver resolver(env, "com.tallowbox.desktop");
    EXPECT_FALSE(app_setup(resolver, {}).ok());
}

}  // namespace
}  // namespace tallowbox
