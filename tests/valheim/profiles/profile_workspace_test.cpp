/*
 * Checks how a Valheim profile behaves on disk: which ids may become folder names, how its BepInEx
 * folders are made, how its picture is stored, how its plugins are listed and how the folder is
 * deleted. Tests that touch the disk build their own Workspace, so no files pass from one test to
 * another. Failures are forced with a ScopedFsFault, set for a step, a path and an error, or with
 * a file size limit, and are then told apart by error code or message. A fault lasts until its
 * scope closes, so the inner blocks keep one forced failure from reaching the next call.
 */
#include <gtest/gtest.h>

#include "core/files/disk_full.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "app/app_storage.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "valheim/profiles/profile_delete.h"
#include "core/text/folder_name_id.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// The order of the members matters: storage is built from dir.path(), so dir must be declared
// first. Destruction runs in reverse, so the storage goes before the folder it was made in.
struct Workspace {
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir.path());
    fs::path profiles() const { return storage->valheim.profiles_dir; }
};

TEST(ValidateProfileId, RefusesAnythingThatIsNotAPlainFolderNameOfAtMost120Characters) {
    // Surrounding blanks are refused, not trimmed: "p1 " fails although "p1" is used as a good id
    // below. A dot is refused even inside a name, as in "a.b", and so are bytes outside ASCII. The
    // 121-character id is one past the limit.
    const std::vector<std::string> refused = {"",
                                              "   ",
                                              ".",
                                              "..",
                                              " .. ",
                                              "a/b",
                                              "a.b",
                                              "a\\b",
                                              "caf\xC3\xA9",
                                              "a b",
                                              "\xE2\x80\x83",
                                              " Profile-1_a ",
                                              "p1 ",
                                              "\tp1",
                                              "\xE2\x80\x83id",
                                              std::string(121, 'a'),
                                              std::string(5000, 'x')};
    for (const auto& id : refused) {
        auto result = validate_profile_id(id);
        ASSERT_FALSE(result.ok()) << id;
        EXPECT_EQ(result.error().code, "INVALID_PROFILE");
        EXPECT_EQ(result.error().message, "This profile cannot be opened on disk.");
        // The path builder must refuse the same ids by itself. Otherwise a caller that skipped
        // validation could get a path outside the root from an id such as "..".
        auto folder = profile_folder("/profiles", id);
        ASSERT_FALSE(folder.ok()) << id;
        EXPECT_EQ(folder.error().code, "INVALID_PROFILE");
    }
    // The 120-character id sits exactly on the limit. Accepted ids come back unchanged, so the
    // folder name equals the id.
    const std::vector<std::string> accepted = {"Profile-1_a", "-", "_x9", std::string(120, 'a')};
    for (const auto& id : accepted) {
        auto result = validate_profile_id(id);
        ASSERT_TRUE(result.ok()) << id;
        EXPECT_EQ(*result, id);
        EXPECT_EQ(*profile_folder("/profiles", id), fs::path("/profiles") / id);
    }
}

TEST(ProfileWorkspace, HasBepinexCreatesTheFoldersAndLooksForThePreloader) {
    Workspace w;
    auto fresh = valheim_profile_has_bepinex(w.profiles(), "p1");
    ASSERT_TRUE(fresh.ok());
    // The answer is false although the call has just made the BepInEx folders: plugins and config
    // alone do not count as an installed runtime.
    EXPECT_FALSE(*fresh);
    EXPECT_TRUE(fs::is_directory(w.profiles() / "p1/BepInEx/plugins"));
    EXPECT_TRUE(fs::is_directory(w.profiles() / "p1/BepInEx/config"));

    fs::create_directories(w.profiles() / "p1/BepInEx/core/BepInEx.Preloader.dll");
    EXPECT_FALSE(*valheim_profile_has_bepinex(w.profiles(), "p1"));  // a folder of that name is not it
    // The folder has to go before a file can take its name. Only the last part of the path is
    // removed, so core stays.
    fs::remove(w.profiles() / "p1/BepInEx/core/BepInEx.Preloader.dll");
    testing::write_file(w.profiles() / "p1/BepInEx/core/BepInEx.Preloader.dll", "dll");
    EXPECT_TRUE(*valheim_profile_has_bepinex(w.profiles(), "p1"));
}

TEST(ProfileWorkspace, FolderCreationFailuresNameTheFolder) {
    Workspace w;
    {
        ScopedFsFault fault(FsStep::kCreateDir, w.profiles() / "p1/BepInEx/plugins", std::errc::io_error);
        auto result = ensure_profile_bepinex_dirs(w.profiles(), "p1");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, "Tallowbox cannot create this profile plugins folder.");
    }
    // The plugins folder can be created now that the first fault is gone, so this call gets as far
    // as the configuration folder and reports that one instead.
    ScopedFsFault fault(FsStep::kCreateDir, w.profiles() / "p1/BepInEx/config", std::errc::io_error);
    auto result = ensure_profile_bepinex_dirs(w.profiles(), "p1");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "PROFILE_WRITE");
    EXPECT_EQ(result.error().message, "Tallowbox cannot create this profile configuration folder.");
}

TEST(ProfileArt, RoundTripsTheBytesAndReadsNothingForAFreshProfile) {
    Workspace w;
    auto none = read_valheim_profile_art(w.profiles(), "p1");
    ASSERT_TRUE(none.ok());
    // A profile without a picture is a success holding no value, which callers can tell from a
    // failed read.
    EXPECT_FALSE(none->has_value());
    EXPECT_FALSE(fs::exists(w.profiles()));

    // The zero, 10 and 255 bytes would show up any handling of the picture as text, such as
    // stopping at a zero or translating line ends.
    std::vector<std::uint8_t> bytes = {0, 137, 80, 255, 10};
    ASSERT_TRUE(write_valheim_profile_art(w.profiles(), "p1", bytes).ok());
    auto read = read_valheim_profile_art(w.profiles(), "p1");
    ASSERT_TRUE(read.ok() && read->has_value());
    EXPECT_EQ(**read, bytes);
    // One byte replaces five, so a write that did not drop the old content would leave four stale
    // bytes at the end.
    ASSERT_TRUE(write_valheim_profile_art(w.profiles(), "p1", {7}).ok());
    EXPECT_EQ(**read_valheim_profile_art(w.profiles(), "p1"), std::vector<std::uint8_t>{7});
}

TEST(ProfileArt, EmptyDataIsRefusedBeforeTheIdAndFailuresAreReported) {
    Workspace w;
    // Both arguments are bad here, so the code returned shows which check comes first. With one
    // byte of data, the same id gets INVALID_PROFILE below.
    auto empty = write_valheim_profile_art(w.profiles(), "../bad", {});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().code, "INVALID_PROFILE_ART");
    EXPECT_EQ(empty.error().message, "Profile art data was empty.");
    EXPECT_EQ(write_valheim_profile_art(w.profiles(), "../bad", {1}).error().code, "INVALID_PROFILE");
    EXPECT_FALSE(fs::exists(w.dir / "profiles"));
    {
        ScopedFsFault fault(FsStep::kCreateDir, w.profiles() / "p1", std::errc::io_error);
        auto result = write_valheim_profile_art(w.profiles(), "p1", {1});
        EXPECT_EQ(result.error().message, "Tallowbox cannot create the profile workspace for art.");
    }
    {
        // The fault is set on the profile folder, not on the picture, and the expected message
        // also gives the folder to no_space_left.
        ScopedFsFault fault(FsStep::kWrite, w.profiles() / "p1", std::errc::no_space_on_device);
        auto result = write_valheim_profile_art(w.profiles(), "p1", {1});
        EXPECT_EQ(result.error().code, "PROFILE_WRITE");
        EXPECT_EQ(result.error().message,
                  "Tallowbox cannot write a configuration file. " + no_space_left(w.profiles() / "p1"));
    }
    // A picture must exist before the read fault is set, so that the error cannot be confused with
    // the empty answer of a fresh profile.
    ASSERT_TRUE(write_valheim_profile_art(w.profiles(), "p1", {1}).ok());
    ScopedFsFault fault(FsStep::kRead, w.profiles() / "p1/profile-art.png", std::errc::io_error);
    auto read = read_valheim_profile_art(w.profiles(), "p1");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code, "FILE_UNREADABLE");
}

TEST(ProfileArt, ANewPictureCutShortByAFullDiskLeavesTheOldOneWhole) {
    Workspace w;
    const std::vector<std::uint8_t> old_picture = {0, 137, 80, 255, 10};
    ASSERT_TRUE(write_valheim_profile_art(w.profiles(), "p1", old_picture).ok());
    auto answer = testing::under_file_size_limit(1024, [&] {
        // 4096 bytes cannot fit under the 1024-byte limit, so the write fails partway, while the
        // five-byte picture was stored before the limit applied.
        auto written = write_valheim_profile_art(w.profiles(), "p1", std::vector<std::uint8_t>(4096, 1));
        return std::string(written ? "written" : written.error().code);
    });
    EXPECT_EQ(answer, "PROFILE_WRITE");
    EXPECT_EQ(**read_valheim_profile_art(w.profiles(), "p1"), old_picture);
    // The failed write must also clean up after itself: no temporary of the atomic replace may
    // stay beside the old picture.
    for (const auto& entry : fs::directory_iterator(w.profiles() / "p1")) {
        EXPECT_FALSE(is_atomic_replace_temporary(entry.path().filename().native())) << entry.path();
    }
}

TEST(ProfilePlugins, ListsTheWorkspacePluginsWithoutCreatingAnything) {
    Workspace w;
    auto none = list_valheim_profile_plugins(w.profiles(), "p1");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(fs::exists(w.profiles()));
    // An empty folder under plugins is enough to be listed, and its name is reported as it stands.
    fs::create_directories(w.profiles() / "p1/BepInEx/plugins/Author-Mod");
    auto listed = list_valheim_profile_plugins(w.profiles(), "p1");
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].folder_name, "Author-Mod");
}

TEST(DeleteValheimProfile, ChecksTheIdThenTheFolder) {
    Workspace w;
    EXPECT_EQ(delete_valheim_profile(w.profiles(), w.storage->valheim.session_slot, "..").error().code,
              "INVALID_PROFILE");

    auto missing = delete_valheim_profile(w.profiles(), w.storage->valheim.session_slot, "p1");
    ASSERT_TRUE(missing.ok());
    // Deleting a profile that has no folder succeeds with false, so repeating a delete is not an
    // error.
    EXPECT_FALSE(*missing);

    // A plain file in the place of a profile folder is refused and left where it is.
    testing::write_file(w.profiles() / "file-profile", "not a folder");
    auto file = delete_valheim_profile(w.profiles(), w.storage->valheim.session_slot, "file-profile");
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().code, "PROFILE_DELETE");
    EXPECT_EQ(file.error().message, "This profile path is not a folder and cannot be deleted safely.");
    EXPECT_TRUE(fs::exists(w.profiles() / "file-profile"));

    testing::write_file(w.profiles() / "p1/BepInEx/config/a.cfg", "x");
    auto removed = delete_valheim_profile(w.profiles(), w.storage->valheim.session_slot, "p1");
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(*removed);
    EXPECT_FALSE(fs::exists(w.profiles() / "p1"));
}

TEST(DeleteValheimProfile, ALinkedWorkspaceLosesOnlyTheLink) {
    Workspace w;
    testing::write_file(w.dir / "elsewhere/keep.txt", "keep");
    fs::create_directories(w.profiles());
    fs::create_directory_symlink(w.dir / "elsewhere", w.profiles() / "linked");
    auto removed = delete_valheim_profile(w.profiles(), w.storage->valheim.session_slot, "linked");
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(*removed);
    // symlink_status looks at the link itself without following it, so this proves that the entry
    // is gone and not merely that its target cannot be reached.
    EXPECT_FALSE(fs::exists(fs::symlink_status(w.profiles() / "linked")));
    EXPECT_EQ(testing::read_file_text(w.dir / "elsewhere/keep.txt"), "keep");
}

TEST(DeleteValheimProfile, FailuresOfTheRemovalAndOfTheSessionSlot) {
    Workspace w;
    fs::create_directories(w.profiles() / "p1");
    {
        // Deletion renames the profile folder, so a failed rename is enough to make the whole
        // delete fail.
        ScopedFsFault fault(FsStep::kRename, w.profiles() / "p1", std::errc::device_or_resource_busy);
        auto result = delete_valheim_profile(w.profiles(), w.storage->valheim.session_slot, "p1");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message,
                  "Tallowbox could not delete this profile folder. Close any programs using those files, then try "
                  "again.");
    }
    // The lock taken here is a temporary that ends with this statement, so the delete below meets
    // a poisoned slot and not a held one.
    w.storage->valheim.session_slot.lock()->poison();
    auto locked = delete_valheim_profile(w.profiles(), w.storage->valheim.session_slot, "p1");
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error().code, "SESSION_LOCK");
    EXPECT_EQ(locked.error().message, "Launch state is unavailable.");
    // The folder outlives both failures: an unusable session slot stops the delete before the
    // profile is removed.
    EXPECT_TRUE(fs::exists(w.profiles() / "p1"));
}

}  // namespace
}  // namespace tallowbox::valheim
