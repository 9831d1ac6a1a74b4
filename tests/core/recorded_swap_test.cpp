#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tallowbox
