#include <gtest/gtest.h>

#include <string>

#include "kenshi/mods/mod_folder_install.h"
#include "support/kenshi_fixture.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::read_file_text;
using testing::write_file;

// The player's mod replaced by a new version on a drive of its own, answered ok, and the drive's
// image copied at once, as a power cut right after the answer leaves the disk: on the copy the new
// mod is whole, the backup holds the player's old folder whole, and the profile lists the mod.
TEST(DriveImage, AModInstallAnsweredOkIsWholeOnTheDiskRightAfterTheAnswer) {
    testing::TempDir dir;
    testing::LoopDrive drive(dir / "drive", 64);
    if (!drive.unavailable().empty()) GTEST_SKIP() << drive.unavailable();
    const auto& root = drive.root();
    testing::make_valid_kenshi(root / "game");
    write_file(root / "game/mods/Dark/Dark.mod", "the player's module");
    write_file(root / "game/mods/Dark/notes.txt", "the player's notes");
    write_file(root / "data/profiles/p1/mods.cfg", "Dark.mod\n");
    const std::string texture(4 << 20, 't');
    write_file(dir / "download/Dark/Dark.mod", "the new module");
    write_file(dir / "download/Dark/data/tex.dds", texture);
    // The player's files are long on the disk.
    ::sync();

    auto installed = kenshi::install_kenshi_mod_folder(root / "data/profiles", root / "data/backups", "p1",
                                                       root / "game", dir / "download/Dark");
    ASSERT_TRUE(installed) << installed.error().message;
    const auto copy = drive.copy_as_on_disk(dir / "after");
    ASSERT_TRUE(copy->unavailable().empty()) << copy->unavailable();

    const auto& after = copy->root();
    EXPECT_EQ(read_file_text(after / "game/mods/Dark/Dark.mod"), "the new module");
    const auto copied_texture = read_file_text(after / "game/mods/Dark/data/tex.dds");
    EXPECT_TRUE(copied_texture == texture) << copied_texture.size() << " of " << texture.size() << " bytes";
    EXPECT_FALSE(fs::exists(after / "game/mods/Dark/notes.txt"));
    const auto backup = after / "data/backups/p1" / fs::path(installed->backup_path.value()).filename();
    EXPECT_EQ(read_file_text(backup / "mods/Dark/Dark.mod"), "the player's module");
    EXPECT_EQ(read_file_text(backup / "mods/Dark/notes.txt"), "the player's notes");
    EXPECT_NE(read_file_text(after / "data/profiles/p1/mods.cfg").find("Dark.mod"), std::string::npos);
}

}  // namespace
}  // namespace tallowbox
