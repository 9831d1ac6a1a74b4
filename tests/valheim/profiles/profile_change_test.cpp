#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app_storage.h"
#include "core/display_path.h"
#include "core/files/fs_error.h"
#include "support/loop_drive.h"
#include "support/once_at_step.h"
#include "support/temp_dir.h"
#include "core/files/recorded_change.h"
#include "valheim/profile_recorded_changes.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_install.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;
using testing::contents_at;
using testing::write_file;

// What a player (a file manager, an editor) does in a workspace while an install goes in: done at the
// first rename that changes the workspace rather than the install's private folder, when everything
// new is staged and before anything takes its place.
void add_the_players_files(const fs::path& workspace) {
    const auto b = workspace / "BepInEx";
    write_file(b / "plugins/Later/later.dll", "a plugin copied in meanwhile");
    write_file(b / "patchers/Later.dll", "a patcher copied in meanwhile");
    write_file(b / "config/later.cfg", "added = 1");
    testing::save_by_rename(b / "config/own.cfg", "own = 2");
}

// A workspace with the player's own plugin, configuration file, patcher and notes, no runtime yet,
// and what each install brings.
struct InstallWorld {
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir / "data");
    fs::path workspace = storage->valheim.profiles_dir / "p1";
    fs::path extracted = dir / "extracted";

    InstallWorld() {
        write_file(workspace / "notes.txt", "the player's notes");
        write_file(workspace / "BepInEx/plugins/Own/own.dll", "the player's plugin");
        write_file(workspace / "BepInEx/config/own.cfg", "own = 1");
        write_file(workspace / "BepInEx/patchers/Mine.dll", "the player's patcher");
        write_file(extracted / "plugins/BepInEx/plugins/Mod/Mod.dll", "mod");
        write_file(extracted / "plugins/BepInEx/config/mod.cfg", "mod = 1");
        write_file(extracted / "runtime/BepInEx/core/BepInEx.Preloader.dll", "preloader");
        write_file(extracted / "runtime/BepInEx/core/BepInEx.dll", "core");
        write_file(extracted / "runtime/BepInEx/patchers/P.dll", "release patcher");
        testing_packs::make_library_pack_version(storage->valheim.packs_dir / "pack", "2");
    }
};

// Whatever the player adds to a workspace while a catalog package or a pack goes in (a plugin
// folder, a new configuration file, one saved by rename as editors save, a patcher) is there after,
// beside what the install brought, as is everything the player had; only a pack's plugins folder is
// the pack's whole. Nothing of the install is left in the workspace.
TEST(InstallIntoAProfile, WhatThePlayerAddsWhileItGoesInIsKept) {
    struct Case {
        std::string what;
        std::function<bool(const InstallWorld&)> install;
        Contents brought;
        bool plugins_replaced_whole;
    };
    const Case cases[] = {
        {"a catalog plugin package",
         [](const InstallWorld& w) { return install_extracted_package(w.extracted / "plugins", w.workspace).ok(); },
         {{"BepInEx/plugins/Mod/Mod.dll", "mod"}, {"BepInEx/config/mod.cfg", "mod = 1"}},
         false},
        {"the catalog's BepInEx package",
         [](const InstallWorld& w) { return install_extracted_package(w.extracted / "runtime", w.workspace).ok(); },
         {{"BepInEx/core/BepInEx.Preloader.dll", "preloader"},
          {"BepInEx/core/BepInEx.dll", "core"},
          {"BepInEx/patchers/P.dll", "release patcher"}},
         false},
        {"a pack",
         [](const InstallWorld& w) {
             return install_pack_into_profile(w.storage->valheim.packs_dir, w.storage->valheim.profiles_dir, "pack",
                                              "p1")
                 .ok();
         },
         {{"BepInEx/core/BepInEx.dll", "core 2"},
          {"BepInEx/patchers/Patch.dll", "patcher 2"},
          {"BepInEx/plugins/zeta-2/zeta.dll", "zeta 2"},
          {"BepInEx/config/b.cfg", "value = 2"},
          {"pack-baseline/config/b.cfg", "value = 2"},
          {"profile-art.png", "art 2"}},
         true},
    };
    for (const auto& c : cases) {
        InstallWorld w;
        {
            testing::OnceAtStep meanwhile(
                [&](FsStep step, const fs::path& path) {
                    return testing::renames_in_the_open(w.workspace, step, path);
                },
                [&] { add_the_players_files(w.workspace); });
            ASSERT_TRUE(c.install(w)) << c.what;
            ASSERT_TRUE(meanwhile.done()) << c.what;
        }
        Contents expected = c.brought;
        expected.insert({{"notes.txt", "the player's notes"},
                         {"BepInEx/config/own.cfg", "own = 2"},
                         {"BepInEx/config/later.cfg", "added = 1"},
                         {"BepInEx/patchers/Mine.dll", "the player's patcher"},
                         {"BepInEx/patchers/Later.dll", "a patcher copied in meanwhile"}});
        if (!c.plugins_replaced_whole) {
            expected.insert({{"BepInEx/plugins/Own/own.dll", "the player's plugin"},
                             {"BepInEx/plugins/Later/later.dll", "a plugin copied in meanwhile"}});
        }
        const auto now = contents_at(w.workspace);
        for (const auto& [name, text] : expected) {
            const auto found = now.find(name);
            ASSERT_NE(found, now.end()) << c.what << ": " << name;
            EXPECT_EQ(found->second, text) << c.what << ": " << name;
        }
        if (c.plugins_replaced_whole) {
            EXPECT_FALSE(now.contains("BepInEx/plugins/Own/own.dll")) << c.what;
        }
        for (const auto& name : testing::names_in(w.workspace)) {
            EXPECT_FALSE(name.starts_with(".tallowbox-")) << c.what << ": " << name;
        }
    }
}

// A file an install replaces, saved by the player (an editor's save by rename) while the install
// goes in: saved after the install read it and before it takes its place, the install is put back
// whole and answered CONFIG_CHANGED, the player's text in the file; saved while a pack's merge reads
// it, the merge is made again from the player's text, which stays as the profile's own edit. Either
// way the player's text is never lost, and nothing of the install is left in the workspace.
TEST(InstallIntoAProfile, AFileItReplacesThatThePlayerSavesMeanwhileIsKept) {
    struct Case {
        std::string what;
        std::string file;  // relative to the workspace
        // The install, from its first version already in the profile to the second.
        std::function<Result<void>(const InstallWorld&)> install;
        // The step before which the player saves, counted among those on `file` (or the record).
        FsStep step;
        bool on_record;
        int nth;
        std::string answer;  // "ok", or the code
    };
    const auto pack = [](const InstallWorld& w) -> Result<void> {
        auto installed = install_pack_into_profile(w.storage->valheim.packs_dir, w.storage->valheim.profiles_dir,
                                                   "pack", "p1");
        if (!installed) return std::move(installed).error();
        return {};
    };
    const auto package = [](const InstallWorld& w) -> Result<void> {
        auto installed = install_extracted_package(w.extracted / "plugins-2", w.workspace);
        if (!installed) return std::move(installed).error();
        return {};
    };
    const Case cases[] = {
        {"a pack, saved at its swap", "BepInEx/config/b.cfg", pack, FsStep::kRename, false, 1, "CONFIG_CHANGED"},
        {"a pack, saved as its merge reads it again", "BepInEx/config/b.cfg", pack, FsStep::kOpen, false, 2, "ok"},
        {"a catalog package, saved as its record is written", "BepInEx/config/mod.cfg", package, FsStep::kRename, true,
         1, "CONFIG_CHANGED"},
        {"a catalog package, saved at its swap", "BepInEx/config/mod.cfg", package, FsStep::kRename, false, 1,
         "CONFIG_CHANGED"},
    };
    for (const auto& c : cases) {
        InstallWorld w;
        testing_packs::make_library_pack_version(w.storage->valheim.packs_dir / "pack", "1");
        ASSERT_TRUE(pack(w).ok()) << c.what;
        testing_packs::make_library_pack_version(w.storage->valheim.packs_dir / "pack", "2");
        write_file(w.extracted / "plugins-2/BepInEx/plugins/Mod/Mod.dll", "mod 2");
        write_file(w.extracted / "plugins-2/BepInEx/config/mod.cfg", "mod = 2");
        ASSERT_TRUE(install_extracted_package(w.extracted / "plugins", w.workspace).ok()) << c.what;
        const auto file = w.workspace / c.file;
        auto before = contents_at(w.workspace);
        before[c.file] = "saved by the player";
        int seen = 0;
        Result<void> installed;
        {
            testing::OnceAtStep player(
                [&](FsStep step, const fs::path& path) {
                    const bool at = c.on_record ? path.filename() == kChangeRecordName : path == file;
                    return step == c.step && at && ++seen == c.nth;
                },
                [&] { testing::save_by_rename(file, "saved by the player"); });
            installed = c.install(w);
            ASSERT_TRUE(player.done()) << c.what;
        }
        EXPECT_EQ(installed ? "ok" : installed.error().code, c.answer) << c.what;
        const auto now = contents_at(w.workspace);
        EXPECT_EQ(now.at(c.file), "saved by the player") << c.what;
        if (!installed) {
            EXPECT_EQ(now, before) << c.what;
            EXPECT_NE(installed.error().message.find(display_path(file)), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(now.at("BepInEx/plugins/zeta-2/zeta.dll"), "zeta 2") << c.what;
            EXPECT_EQ(now.at("pack-baseline/config/b.cfg"), "value = 2") << c.what;
        }
        for (const auto& name : testing::names_in(w.workspace)) {
            EXPECT_FALSE(name.starts_with(".tallowbox-")) << c.what << ": " << name;
        }
    }
}

// A configuration file an install replaces that cannot be read (a bad sector: its reads fail), on NTFS,
// where a file is told by its bytes: the install fails with that error, never as a file another
// program changed meanwhile (which every retry would say again), and leaves the profile as it was;
// once the file reads again, the install goes in.
TEST(InstallIntoAProfile, AFileItReplacesThatCannotBeReadFailsItWithItsOwnError) {
    testing::TempDir dir;
    testing::LoopDrive drive(dir / "drive", 64, testing::DriveFormat::kNtfs);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const auto workspace = drive.root() / "p1";
    write_file(workspace / "BepInEx/config/mod.cfg", "mod = the player's");
    write_file(dir / "package/BepInEx/plugins/Mod/Mod.dll", "mod");
    write_file(dir / "package/BepInEx/config/mod.cfg", "mod = 1");
    const auto before = contents_at(workspace);
    {
        ScopedFsFault bad_sector(FsStep::kRead, workspace / "BepInEx/config/mod.cfg", std::errc::io_error);
        auto installed = install_extracted_package(dir / "package", workspace);
        ASSERT_FALSE(installed);
        EXPECT_NE(installed.error().code, "CONFIG_CHANGED") << installed.error().message;
        EXPECT_EQ(installed.error().message.find("changed outside"), std::string::npos) << installed.error().message;
    }
    EXPECT_EQ(contents_at(workspace), before);
    ASSERT_TRUE(install_extracted_package(dir / "package", workspace));
    EXPECT_EQ(contents_at(workspace).at("BepInEx/config/mod.cfg"), "mod = 1");
}

}  // namespace
}  // namespace tallowbox::valheim
