#include "support/change_walks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "core/files/new_names.h"
#include "core/files/private_names.h"
#include "support/fs_step_log.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

namespace fs = std::filesystem;

namespace {

// Runs of a failing step, beyond which a change that never reaches its end is a fault of its own.
constexpr int kMostPasses = 500;

// What the player sees: every entry under a private name (the change's record, what it set aside, a
// temporary) left out, and a record the change keeps under a name of its own.
Contents seen_by_the_player(const WalkedChange& change, Contents contents) {
    std::erase_if(contents, [&](const auto& entry) {
        return entry.first.find(kPrivateNamePrefix) != std::string::npos ||
               (!change.record_name.empty() && entry.first == change.record_name);
    });
    return contents;
}

// The file steps that may change what is on disk that `run` takes under `scope`, as a kill walk counts
// its points (a rename twice).
int changing_steps(const fs::path& scope, const std::function<void()>& run) {
    static constexpr FsStep kReadsOnly[] = {FsStep::kRead,       FsStep::kList,      FsStep::kSync,
                                            FsStep::kSyncFolder, FsStep::kSyncDrive, FsStep::kStartWriteBack};
    FsStepLog log;
    run();
    return static_cast<int>(std::ranges::count_if(log.events(), [&](const FsStepEvent& event) {
        return std::ranges::find(kReadsOnly, event.step) == std::end(kReadsOnly) &&
               event.path.native().starts_with(scope.native());
    }));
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
                const auto seen = change.private_names_may_wait ? seen_by_the_player(change, now) : now;
                if (answer == "ok" || says_it_stands(answer)) {
                    // Standing past its commit point, it keeps its record until the disk holds it: a power
                    // cut may still find only a part of it there.
                    EXPECT_EQ(answer == "ok" ? seen : seen_by_the_player(change, now), after) << what;
                    if (answer != "ok") {
                        EXPECT_TRUE(change.record_left()) << what;
                    }
                    // An ok answer that leaves its record met the failing step, and so may the steps of
                    // that kind after it: the walk goes on.
                    const bool ran_to_its_end = answer == "ok" && !change.record_left();
                    change.start_up();
                    EXPECT_EQ(change.state(), after) << what << ", then a start";
                    if (ran_to_its_end) break;
                    continue;
                }
                // A failure that leaves a start to put the change back says so; any other leaves it
                // put back at once.
                if (!change.left_for_a_start(answer)) {
                    EXPECT_EQ(seen, before) << what;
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
    const auto point = [&](int step) {
        return killed_before_file_step_after(change.scope, change.record_written, step, run);
    };
    const auto point_name = [](int step) { return "killed before step " + std::to_string(step) + " after its record"; };
    const auto check_whole = [&](const std::string& what) {
        const auto now = change.state();
        EXPECT_TRUE(now == before || now == after) << change.what << ", " << what;
    };
    const auto expect_whole = [&](const std::string& what) {
        change.start_up();
        check_whole(what);
    };
    // The settling killed before each of its steps in turn, the change's point made again after each.
    const auto walk_settling = [&](int step) {
        for (int settled = 1; killed_before_file_step(change.scope, settled, settle); ++settled) {
            expect_whole(point_name(step) + ", then its settling before its step " + std::to_string(settled));
            start.put_back();
            EXPECT_TRUE(point(step)) << change.what << ", " << point_name(step);
        }
        expect_whole(point_name(step));
    };
    std::set<Contents> walked;
    // For each form of the record, the point whose start took the most steps, and how many it took.
    std::map<std::string, std::pair<int, int>> richest;
    int settlings = 0;
    for (int step = 1; point(step); ++step) {
        if (change.record_left() && change.record_form) {
            auto& [most, at] = richest.try_emplace(change.record_form(), -1, 0).first->second;
            const int taken = changing_steps(change.scope, settle);
            if (taken > most) std::tie(most, at) = std::pair{taken, step};
            check_whole(point_name(step));
        } else if (change.record_left() &&
                   walked
                       .insert(change.left_to_settle ? change.left_to_settle() : with_private_names_alike(change.scope))
                       .second) {
            ++settlings;
            walk_settling(step);
        } else {
            expect_whole(point_name(step));
        }
        start.put_back();
        if (::testing::Test::HasFailure()) return settlings;
    }
    expect_whole("run to its end");
    for (const auto& [form, richest_point] : richest) {
        start.put_back();
        const int step = richest_point.second;
        EXPECT_TRUE(point(step)) << change.what << ", " << point_name(step);
        ++settlings;
        walk_settling(step);
        if (::testing::Test::HasFailure()) break;
    }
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
