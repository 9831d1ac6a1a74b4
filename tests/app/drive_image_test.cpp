#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/publishing_commands.h"
#include "core/files/fs_error.h"
#include "core/files/tree_sync.h"
#include "kenshi/mods/mod_folder_install.h"
#include "support/kenshi_fixture.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"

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

// Each command of testing::kPublishingCommands answered ok, a power cut right after the answer: the
// copy of the drive holds what the answer said, and none of the command's temporary files.
void expect_answers_on_the_disk(DriveFormat format) {
    testing::TempDir dir;
    LoopDrive drive(dir / "drive", 64, format);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const auto root_of = [](const fs::path& drive_root, std::size_t i) { return drive_root / std::to_string(i); };
    const auto& commands = testing::kPublishingCommands;
    for (std::size_t i = 0; i < std::size(commands); ++i) commands[i].arrange(root_of(drive.root(), i));
    // What the commands find is long on the disk.
    ::sync();
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        ASSERT_EQ(commands[i].run(root_of(drive.root(), i)), "ok") << commands[i].what;
        ASSERT_FALSE(drive.copy_image(dir / ("after-" + std::to_string(i)))) << commands[i].what;
    }
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        SCOPED_TRACE(commands[i].what);
        const auto copy = drive.mount_copy(dir / ("after-" + std::to_string(i)));
        ASSERT_TRUE(copy->unavailable().empty()) << copy->unavailable();
        commands[i].expect(root_of(copy->root(), i));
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

// Where a drive's sync does not write all of it (exFAT through FUSE), the wait for a tree syncs each
// of its files, listing each folder: one whose reading fails part-way fails the wait, which would
// otherwise pass over the files the listing did not give.
TEST(DriveImage, AWaitForATreeOnAnExfatDriveFailsWhereAFolderCannotBeReadWhole) {
    testing::TempDir dir;
    LoopDrive drive(dir / "drive", 64, DriveFormat::kExfat);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const auto tree = drive.root() / "tree";
    write_file(tree / "a.txt", "a");
    write_file(tree / "sub/b.txt", "b");
    ASSERT_TRUE(sync_tree(tree));
    // The folder opens; its reading fails.
    ScopedFsFault failing(FsStep::kList, tree / "sub", std::errc::io_error, 1);
    auto synced = sync_tree(tree);
    ASSERT_FALSE(synced);
    EXPECT_EQ(synced.error(), std::errc::io_error);
}

}  // namespace
}  // namespace tallowbox
