#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/files/entry_identity.h"
#include "core/files/recorded_swap.h"
#include "support/remounted_drive.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::contents_at;
using testing::write_file;

// A mod folder of one shape, each entry stamped with the same whole second, as a drive that keeps
// whole seconds reports two copies made within one.
void same_shape_folder(const fs::path& folder, const std::string& bytes, fs::file_time_type stamp) {
    write_file(folder / "Dark.mod", bytes);
    write_file(folder / "data/part", bytes);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) fs::last_write_time(entry.path(), stamp);
    fs::last_write_time(folder, stamp);
}

// A replace of a folder killed once its new copy was complete, before the old one stepped aside, on
// a drive whose numbers do not last, the drive mounted again, where both copies have the same names,
// sizes and times: the old one at the name is not taken for the new one still under its private
// name, so the replace ends as before, the new copy gone and the old one whole at its name.
TEST(RecordedSwap, AnOldFolderOfTheNewOnesShapeIsNotTakenForItWhileItsPrivateNameStands) {
    testing::TempDir dir;
    testing::RemountedDrive drive(testing::RemountedDrive::Kind::kRenumbering);
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(1);
    RecordedSwap swap;
    swap.target = dir / "Dark";
    swap.fresh = dir / ".tallowbox-new-x";
    swap.kept = dir / ".tallowbox-old-x";
    same_shape_folder(swap.target, "old!", stamp);
    same_shape_folder(swap.fresh, "new!", stamp);
    swap.kept_id = known_identity(swap.target);
    swap.fresh_id = known_identity(swap.fresh);
    ASSERT_TRUE(swap.kept_id && swap.fresh_id);
    ASSERT_EQ(swap.kept_id->fingerprint, swap.fresh_id->fingerprint);
    const auto old_one = contents_at(swap.target);
    drive.mount_again();

    for (const bool forward : {true, false}) {
        const auto end = forward ? finish_swap_keeping_old(swap) : put_back_swap(swap);
        ASSERT_TRUE(end) << forward;
        EXPECT_EQ(*end, SwapEnd::kAsBefore) << forward;
        EXPECT_EQ(contents_at(swap.target), old_one) << forward;
        EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"Dark"}) << forward;
        same_shape_folder(swap.fresh, "new!", stamp);
    }
}

ino_t inode_at(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A put-back taken up again after a kill, where the old one holds the new one's bytes (a reinstall of
// the same version), on one drive and on one mounted again that numbers its files anew: a folder the
// put-back has brought back already, its private name gone, is not taken for the new one, though a
// whole copy of the new one would be; nor is a file whose new one never left its private name. Each
// ends as before, the old one itself at its name and nothing of the change's left beside it.
TEST(RecordedSwap, AnOldOneOfTheNewOnesBytesIsNotTakenForItWhereItsNamesTellItIsNot) {
    enum class Left { kFolderPutBackAlready, kFileBeforeTheSwap };
    for (const auto left : {Left::kFolderPutBackAlready, Left::kFileBeforeTheSwap}) {
        for (const bool renumbered : {false, true}) {
            const std::string what = std::string(left == Left::kFolderPutBackAlready ? "a folder" : "a file") +
                                     (renumbered ? ", renumbered" : "");
            testing::TempDir dir;
            std::optional<testing::RemountedDrive> drive;
            if (renumbered) drive.emplace(testing::RemountedDrive::Kind::kRenumbering);
            RecordedSwap swap;
            swap.target = dir / "Dark";
            swap.fresh = dir / ".tallowbox-new-x";
            swap.kept = dir / ".tallowbox-old-x";
            if (left == Left::kFolderPutBackAlready) {
                write_file(swap.target / "Dark.mod", "same");
                write_file(swap.fresh / "Dark.mod", "same");
            } else {
                swap.form = RecordedSwap::Form::kFile;
                write_file(swap.target, "same");
                write_file(swap.fresh, "same");
                fs::create_hard_link(swap.target, swap.kept);
            }
            swap.kept_id = known_identity(swap.target);
            const auto fresh_id = identity_told_in_copies(swap.fresh);
            ASSERT_TRUE(fresh_id && *fresh_id && swap.kept_id) << what;
            swap.fresh_id = **fresh_id;
            if (left == Left::kFolderPutBackAlready) {
                ASSERT_TRUE(swap_in(swap)) << what;
                const auto put_back = put_back_swap(swap);
                ASSERT_TRUE(put_back && *put_back == SwapEnd::kAsBefore) << what;
            }
            const auto old_one = contents_at(swap.target);
            const auto old_number = inode_at(swap.target);
            if (drive) drive->mount_again();

            const auto end = put_back_swap(swap);
            ASSERT_TRUE(end) << what;
            EXPECT_EQ(*end, SwapEnd::kAsBefore) << what;
            EXPECT_EQ(inode_at(swap.target), old_number) << what;
            EXPECT_EQ(contents_at(swap.target), old_one) << what;
            EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"Dark"}) << what;
        }
    }
}

}  // namespace
}  // namespace tallowbox
