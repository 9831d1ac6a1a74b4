#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_command_table.h"
#include "core/files/fs_error.h"
#include "core/files/new_names.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/command_harness.h"
#include "support/fake_windows.h"
#include "support/json_quote.h"
#include "support/kenshi_fixture.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"
#include "valheim/profiles/profile_delete.h"
#include "valheim/session/doorstop_bootstrap.h"
#include "valheim/session/session_fixture.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::contents_at;
using testing::DriveFormat;
using testing::LoopDrive;
using testing::names_in;
using testing::read_file_text;
using testing::write_file;
using Contents = std::map<std::string, std::string>;

// Where a player keeps the game and the data folder.
struct Drives {
    DriveFormat library;      // the drive of the Steam library holding the game
    bool data_on_home_drive;  // the data folder on an ext4 drive of its own, else beside the library
};

// A drive, and the folder its image is copied to.
struct DriveCopy {
    const LoopDrive* drive;
    fs::path folder;
};

// A power cut at the swap: right before the first rename of the player's mod folder, each drive's
// image is copied as its disk holds it then. The watch runs before each file step of the program's,
// on the thread that takes it. One at a time.
class CutAtTheSwap {
public:
    CutAtTheSwap(fs::path player_folder, std::vector<DriveCopy> drives)
        : player_folder_(std::move(player_folder)), drives_(std::move(drives)) {
        active_ = this;
        watch_fs_steps(&CutAtTheSwap::watch);
    }
    ~CutAtTheSwap() {
        watch_fs_steps(nullptr);
        active_ = nullptr;
    }
    CutAtTheSwap(const CutAtTheSwap&) = delete;
    CutAtTheSwap& operator=(const CutAtTheSwap&) = delete;

    // Empty once every image was copied; else what went wrong.
    std::string failure() const { return cut_.test() ? failure_ : "no rename of the player's folder came"; }

private:
    static void watch(FsStep step, const fs::path& path) {
        auto* cut = active_;
        if (step != FsStep::kRename || path != cut->player_folder_ || cut->cut_.test_and_set()) return;
        for (const auto& [drive, folder] : cut->drives_) {
            if (auto error = drive->copy_image(folder))
                cut->failure_ += folder.string() + ": " + error.message() + "; ";
        }
    }

    static inline CutAtTheSwap* active_ = nullptr;
    fs::path player_folder_;
    std::vector<DriveCopy> drives_;
    std::atomic_flag cut_;
    std::string failure_;
};

// The player's mod replaced by a new version, answered ok. A power cut at the swap leaves on the
// disks what the next start needs to finish or undo the change: the player's folder and the new copy
// beside it whole, the backup whole, the record. One right after the answer leaves the new mod
// whole and nothing set aside in the mods folder, where Kenshi would load it, the backup whole and
// the profile listing the mod.
void expect_mod_install_on_the_disk(const Drives& drives) {
    testing::TempDir dir;
    LoopDrive library(dir / "library", 64, drives.library);
    if (!library.unavailable().empty()) GTEST_SKIP() << library.unavailable();
    std::optional<LoopDrive> home;
    if (drives.data_on_home_drive) {
        home.emplace(dir / "home", 64);
        if (!home->unavailable().empty()) GTEST_SKIP() << home->unavailable();
    }
    const fs::path game_in_library = "SteamLibrary/steamapps/common/Kenshi";
    const fs::path data_in_home = ".local/share/tallowbox";
    const auto data_on = [&](const LoopDrive& library_drive, const LoopDrive* home_drive) {
        return home_drive ? home_drive->root() / data_in_home : library_drive.root() / "data";
    };
    const auto game = library.root() / game_in_library;
    const auto data = data_on(library, home ? &*home : nullptr);
    testing::make_valid_kenshi(game);
    write_file(game / "mods/Dark/Dark.mod", "the player's module");
    write_file(game / "mods/Dark/notes.txt", "the player's notes");
    write_file(data / "profiles/p1/mods.cfg", "Dark.mod\n");
    write_file(dir / "download/Dark/Dark.mod", "the new module");
    write_file(dir / "download/Dark/data/tex.dds", std::string(4 << 20, 't'));
    const auto player_files = contents_at(game / "mods/Dark");
    const auto new_version = contents_at(dir / "download/Dark");
    // The player's files are long on the disk.
    ::sync();

    std::vector<DriveCopy> at_swap{{&library, dir / "library-at-swap"}};
    std::vector<DriveCopy> after{{&library, dir / "library-after"}};
    if (home) {
        at_swap.push_back({&*home, dir / "home-at-swap"});
        after.push_back({&*home, dir / "home-after"});
    }
    std::optional<CutAtTheSwap> cut(std::in_place, game / "mods/Dark", at_swap);
    auto installed = kenshi::install_kenshi_mod_folder(data / "profiles", data / "backups", "p1", game,
                                                       dir / "download/Dark");
    const auto cut_failure = cut->failure();
    cut.reset();
    ASSERT_TRUE(installed) << installed.error().message;
    for (const auto& [drive, folder] : after) ASSERT_FALSE(drive->copy_image(folder)) << folder;
    ASSERT_EQ(cut_failure, "");
    const auto backup_in_data = fs::path("backups/p1") / fs::path(installed->backup_path.value()).filename();

    const auto expect_on_copies = [&](const std::vector<DriveCopy>& copies, const auto& expect) {
        const auto library_copy = library.mount_copy(copies[0].folder);
        ASSERT_TRUE(library_copy->unavailable().empty()) << library_copy->unavailable();
        std::unique_ptr<LoopDrive> home_copy;
        if (home) {
            home_copy = home->mount_copy(copies[1].folder);
            ASSERT_TRUE(home_copy->unavailable().empty()) << home_copy->unavailable();
        }
        expect(library_copy->root() / game_in_library, data_on(*library_copy, home_copy.get()));
    };
    const auto mod_names = [](const fs::path& game_folder) {
        return ::testing::PrintToString(names_in(game_folder / "mods"));
    };
    expect_on_copies(at_swap, [&](const fs::path& game_then, const fs::path& data_then) {
        EXPECT_TRUE(contents_at(game_then / "mods/Dark") == player_files) << "mods/: " << mod_names(game_then);
        const auto names = names_in(game_then / "mods");
        const auto copies = std::ranges::count_if(names, [&](const std::string& name) {
            return name != "Dark" && contents_at(game_then / "mods" / name) == new_version;
        });
        EXPECT_EQ(copies, 1) << "no whole new copy beside the player's folder; mods/: " << mod_names(game_then);
        EXPECT_TRUE(contents_at(data_then / backup_in_data / "mods/Dark") == player_files);
        EXPECT_FALSE(names_in(data_then / "backups/.mod-changes").empty()) << "no record of the change";
    });
    expect_on_copies(after, [&](const fs::path& game_now, const fs::path& data_now) {
        EXPECT_TRUE(contents_at(game_now / "mods/Dark") == new_version) << "mods/: " << mod_names(game_now);
        EXPECT_EQ(names_in(game_now / "mods"), std::vector<std::string>{"Dark"});
        EXPECT_TRUE(contents_at(data_now / backup_in_data / "mods/Dark") == player_files);
        EXPECT_NE(read_file_text(data_now / "profiles/p1/mods.cfg").find("Dark.mod"), std::string::npos);
    });
}

TEST(DriveImage, AModInstallAnsweredOkIsWholeOnTheDiskRightAfterTheAnswer) {
    expect_mod_install_on_the_disk({.library = DriveFormat::kExt4, .data_on_home_drive = false});
}

// A Steam library on an exFAT drive shared with Windows, mounted through FUSE where the kernel has
// no exFAT driver, and the data folder on the ext4 home drive. The FUSE daemon writes to the device
// through the kernel's cache of it, and a sync of any file or folder writes all of that cache: the wait
// before the swap shows only in the cut at the swap, since the swap's own sync, before the answer,
// writes whatever a missing wait left.
TEST(DriveImage, AModInstallIntoAnExfatLibraryAnsweredOkIsWholeOnTheDiskRightAfterTheAnswer) {
    expect_mod_install_on_the_disk({.library = DriveFormat::kExfat, .data_on_home_drive = true});
}

// A command that writes a few files or names where the game or the next command reads them, in a
// world of its own on a drive: what it answers ok must be on the drive's disk right after the answer.
struct AnsweredOnTheDrive {
    const char* what;
    void (*arrange)(const fs::path& root);
    std::string (*run)(const fs::path& root);  // "ok", or what the failure answered
    void (*expect)(const fs::path& root);      // on the copy of the drive as its disk held it then
};

// Names this program gives its temporary files, which no answer may leave behind.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& name : names_in(folder)) {
        if (name.starts_with(kTemporaryNamePrefix)) found.push_back(name);
    }
    return found;
}

// A Valheim game folder with the player's earlier Doorstop configuration and a Doorstop version marker
// a power cut left empty.
void arrange_valheim_game(const fs::path& root) {
    write_file(root / "Valheim/valheim.exe", "MZ");
    write_file(root / "Valheim/doorstop_config.ini", "[General]\r\nenabled = true\r\n");
    write_file(root / "Valheim/.doorstop_version", "");
}

void arrange_kenshi_game(const fs::path& root) {
    testing::make_valid_kenshi(root / "Kenshi");
    write_file(root / "Kenshi/data/mods.cfg", "Dark.mod\nLight.mod\n");
}

void expect_game_order_in_profile(const fs::path& root) {
    EXPECT_EQ(read_file_text(root / "profiles/p1/mods.cfg"), "Dark.mod\nLight.mod\n");
    EXPECT_EQ(temporaries_in(root / "profiles/p1"), std::vector<std::string>{});
}

const AnsweredOnTheDrive kAnswered[] = {
    {"a Valheim Play of a BepInEx profile", arrange_valheim_game,
     [](const fs::path& root) {
         // Steam, the game process and the Doorstop library are stand-ins; the game folder is the drive's.
         valheim::testing_sessions::SessionWorld world;
         testing::FakeWindows windows;
         testing::CommandHarness harness{app_command_table(), &windows};
         world.add_profile_runtime(harness.storage().valheim.profiles_dir, "p1");
         const auto answer = harness.call("launch_valheim",
                                          R"({"installationPath":)" + testing::json_quoted(root / "Valheim") +
                                              R"(,"profileId":"p1","profileName":"P1","mode":"profile"})");
         return answer.kind == ipc::Answer::Kind::kValue ? std::string("ok") : answer.text;
     },
     [](const fs::path& root) {
         const auto game = root / "Valheim";
         EXPECT_EQ(read_file_text(game / "doorstop_config.ini"), valheim::kDoorstopConfig);
         EXPECT_EQ(read_file_text(game / ".doorstop_version"), "4.4.0");
         const auto library = valheim::testing_sessions::stand_in_library();
         EXPECT_EQ(read_file_text(game / "winhttp.dll"), std::string(library.begin(), library.end()));
         EXPECT_EQ(temporaries_in(game), std::vector<std::string>{});
     }},
    {"the game's mods.cfg taken into a Kenshi profile that had its own",
     [](const fs::path& root) {
         arrange_kenshi_game(root);
         write_file(root / "profiles/p1/mods.cfg", "Old.mod\n");
     },
     [](const fs::path& root) {
         auto synced = kenshi::sync_profile_mods_cfg(root / "profiles", "p1", root / "Kenshi");
         return synced ? std::string("ok") : synced.error().message;
     },
     expect_game_order_in_profile},
    {"the game's mods.cfg taken into a new Kenshi profile",
     [](const fs::path& root) {
         arrange_kenshi_game(root);
         fs::create_directories(root / "profiles");
     },
     [](const fs::path& root) {
         auto synced = kenshi::sync_profile_mods_cfg(root / "profiles", "p1", root / "Kenshi");
         return synced ? std::string("ok") : synced.error().message;
     },
     expect_game_order_in_profile},
    {"a Valheim profile deleted",
     [](const fs::path& root) {
         write_file(root / "profiles/valheim/p1/BepInEx/plugins/Own/own.dll", "the player's plugin");
         write_file(root / "profiles/valheim/p2/notes.txt", "another profile");
     },
     [](const fs::path& root) {
         auto deleted = valheim::delete_profile_folder(root / "profiles/valheim", "p1");
         return deleted ? std::string("ok") : deleted.error().message;
     },
     [](const fs::path& root) { EXPECT_EQ(names_in(root / "profiles/valheim"), std::vector<std::string>{"p2"}); }},
};

// Each command answered ok, a power cut right after the answer: the copy of the drive holds what the
// answer said, and none of the command's temporary files.
void expect_answers_on_the_disk(DriveFormat format) {
    testing::TempDir dir;
    LoopDrive drive(dir / "drive", 64, format);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const auto root_of = [](const fs::path& drive_root, std::size_t i) { return drive_root / std::to_string(i); };
    for (std::size_t i = 0; i < std::size(kAnswered); ++i) kAnswered[i].arrange(root_of(drive.root(), i));
    // What the commands find is long on the disk.
    ::sync();
    for (std::size_t i = 0; i < std::size(kAnswered); ++i) {
        ASSERT_EQ(kAnswered[i].run(root_of(drive.root(), i)), "ok") << kAnswered[i].what;
        ASSERT_FALSE(drive.copy_image(dir / ("after-" + std::to_string(i)))) << kAnswered[i].what;
    }
    for (std::size_t i = 0; i < std::size(kAnswered); ++i) {
        SCOPED_TRACE(kAnswered[i].what);
        const auto copy = drive.mount_copy(dir / ("after-" + std::to_string(i)));
        ASSERT_TRUE(copy->unavailable().empty()) << copy->unavailable();
        kAnswered[i].expect(root_of(copy->root(), i));
    }
}

TEST(DriveImage, ThePlayTheProfilesLoadOrderAndTheProfileDeletionAnsweredOkAreOnTheDiskRightAfterTheAnswer) {
    expect_answers_on_the_disk(DriveFormat::kExt4);
}

// The same with the game folders and the data folder on an exFAT drive shared with Windows, mounted
// through FUSE.
TEST(DriveImage, OnAnExfatDriveThePlayTheProfilesLoadOrderAndTheProfileDeletionAreOnTheDiskAfterTheAnswer) {
    expect_answers_on_the_disk(DriveFormat::kExfat);
}

}  // namespace
}  // namespace tallowbox
