#include "support/change_walks.h"

#include <gtest/gtest.h>

#include <set>

#include "core/files/new_names.h"
#include "core/files/private_names.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

namespace fs = std::filesystem;

namespace {

// Runs of a failing step, beyond which a change that never reaches its end is a fault of its own.
constexpr int kMostPasses = 500;

// What the player sees: every entry under a private name (the change's record, what it set aside, a
// temporary) left out.
Contents seen_by_the_player(Contents contents) {
    std::erase_if(contents,
                  [](const auto& entry) { return entry.first.find(kPrivateNamePrefix) != std::string::npos; });
    return contents;
}

std::string failing(FsStep step, std::errc error, int passes) {
    return "step " + std::to_string(static_cast<int>(step)) + " failing (" + std::make_error_code(error).message() +
           ") after " + std::to_string(passes);
}

}  // namespace

bool says_it_stands(const std::string& answer) { return answer.find("may not be on the disk") != std::string::npos; }

void walk_failing_disk(const WalkedChange& change, const KeptFolder& start, const Contents& before,
                       const Contents& after, std::span<const FsStep> steps, std::span<const std::errc> errors) {
    for (auto step : steps) {
        for (auto error : errors) {
            int passes = 0;
            for (; passes < kMostPasses; ++passes) {
                start.put_back();
                std::string answer;
                {
                    ScopedFsFault fault(step, change.scope, error, passes);
                    answer = change.run();
                }
                const auto what = change.what + ", " + failing(step, error, passes) + ": " + answer;
                const auto now = change.state();
                if (answer == "ok" || says_it_stands(answer)) {
                    // Standing past its commit point, it keeps its record until the disk holds it (a power
                    // cut may still find only a part of it there), or until what it set aside can go.
                    const bool whole = answer == "ok" && !change.ok_may_leave_what_it_set_aside;
                    EXPECT_EQ(whole ? now : seen_by_the_player(now), after) << what;
                    if (answer != "ok") {
                        EXPECT_TRUE(change.record_left()) << what;
                    }
                    // An ok answer that leaves its record met the failing step, and so may the steps
                    // of that kind after it: the walk goes on.
                    const bool ran_to_its_end = answer == "ok" && !change.record_left();
                    change.start_up();
                    EXPECT_EQ(change.state(), after) << what << ", then a start";
                    if (ran_to_its_end) break;
                    continue;
                }
                // A failure that leaves a start to put the change back says so; any other leaves it
                // put back at once.
                if (!change.left_for_a_start(answer)) {
                    EXPECT_EQ(now, before) << what;
                }
                change.start_up();
                EXPECT_EQ(change.state(), before) << what << ", then a start";
            }
            EXPECT_LT(passes, kMostPasses) << change.what << ", " << failing(step, error, passes);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

int walk_killed_twice(const WalkedChange& change, const KeptFolder& start, const Contents& before,
                      const Contents& after) {
    const auto run = [&] { (void)change.run(); };
    const auto settle = [&] { change.start_up(); };
    const auto expect_whole = [&](const std::string& what) {
        change.start_up();
        const auto now = change.state();
        EXPECT_TRUE(now == before || now == after) << change.what << ", " << what;
    };
    std::set<Contents> walked;
    int settlings = 0;
    for (int step = 1; killed_before_file_step_after(change.scope, change.record_written, step, run); ++step) {
        const auto what = "killed before step " + std::to_string(step) + " after its record";
        const auto left = [&] {
            return change.left_to_settle ? change.left_to_settle() : with_private_names_alike(change.scope);
        };
        if (change.record_left() && walked.insert(left()).second) {
            ++settlings;
            for (int settled = 1; killed_before_file_step(change.scope, settled, settle); ++settled) {
                expect_whole(what + ", then its settling before its step " + std::to_string(settled));
                start.put_back();
                EXPECT_TRUE(killed_before_file_step_after(change.scope, change.record_written, step, run))
                    << change.what << ", " << what;
            }
        }
        expect_whole(what);
        start.put_back();
        if (::testing::Test::HasFailure()) return settlings;
    }
    expect_whole("run to its end");
    return settlings;
}

Contents with_private_names_alike(const fs::path& folder) {
    Contents left;
    for (const auto& [named, bytes] : contents_at(folder)) {
        auto path = named;
        for (auto at = path.find(kTemporaryNamePrefix); at != std::string::npos;
             at = path.find(kTemporaryNamePrefix, at + 1)) {
            path.replace(at + kTemporaryNamePrefix.size(), kTemporaryNameRandomLength, "T");
        }
        left[path] = bytes;
    }
    return left;
}

std::string drive_name(WalkDrive drive) {
    static const char* const kNames[] = {"the test folder's drive", "exFAT", "NTFS"};
    return kNames[static_cast<int>(drive)];
}

std::unique_ptr<LoopDrive> mount_walk_drive(WalkDrive drive, const fs::path& folder, int megabytes) {
    static const DriveFormat kFormats[] = {DriveFormat::kExt4, DriveFormat::kExfat, DriveFormat::kNtfs};
    if (drive == WalkDrive::kTestFolder) return nullptr;
    return std::make_unique<LoopDrive>(folder, megabytes, kFormats[static_cast<int>(drive)]);
}

}  // namespace tallowbox::testing
