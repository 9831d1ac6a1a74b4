#pragma once
// A kill -9 at every point of a step, one point after another, chosen by the file steps the
// program takes (core/files/fs_error.h's watch_fs_steps) rather than by time: each run is a
// forked child killed just before its Nth file step, or in the middle of that step, so a test
// walks every moment between two steps, and every write or removal cut short, in a known number
// of runs.

#include <filesystem>
#include <functional>
#include <string>

#include "core/files/fs_error.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

// The count a step is numbered in, so that threads working beside the run do not move its points:
// the steps of the thread that runs it, those of other threads (a read beside it), and every copy of
// a file, wherever it runs (a tree's copy hands its files to a few threads as they come).
enum class StepTrack : char { kOwnThread, kOtherThreads, kCopies };

// Where a run's child was stopped: before its `step`th file step under the scope (counted from
// 1, among the steps that may change what is on disk: a read, a listing or a sync changes nothing
// a kill could find, and a rename counts once), or `inside` it: a write or copy cut after its
// first byte (the child's file size limit falls to one byte there), a removal of a folder after
// the first half of what it takes away. `finished`: the child ran to the end before the point
// came.
struct KillPoint {
    int step = 0;
    bool inside = false;
    bool finished = false;
    // The steps `step` counts among (kill_at_distinct_file_steps; kill_at_every_file_step counts all).
    StepTrack track = StepTrack::kOwnThread;
    std::string describe() const;
};

// Runs `run` in a forked child killed at each point in turn: before file step 1, 2, 3... (steps
// on paths at or under `scope`), and also inside each of those steps that writes, copies or
// removes a folder's entries. After each run `check(point)` looks at what it left and sets up the
// next run, which must then take the same steps as the one before. Ends with the first child that
// runs to the end (checked too); answers how many children were killed. The child must not use the
// test's assertions: a failed step is for `check` to find on disk.
int kill_at_every_file_step(const std::filesystem::path& scope, const std::function<void()>& run,
                            const std::function<void(const KillPoint& point)>& check);

// One point of such a walk: `run` in a forked child killed just before its `step`th file step under
// `scope` (counted as above). Whether it was killed there; false when it ran to the end first.
bool killed_before_file_step(const std::filesystem::path& scope, int step, const std::function<void()>& run);

// One file step of a run to the end, as a walk's first run saw it (counted as above).
struct SeenStep {
    FsStep kind = FsStep::kOpen;
    std::filesystem::path path;          // a rename's new name
    std::filesystem::path renamed_from;  // a rename's old name
    bool stood = false;                  // something stood at `path` just before the step
    bool cuttable = false;               // a kill inside it leaves what no kill before a step leaves
    StepTrack track = StepTrack::kOwnThread;
};

// Which points of a walk get a kill.
struct WalkPoints {
    // The walk's first point is just after the first step this holds for; before the first step when
    // unset. A walk that differs from another only in what a start finds once a record is on disk (the
    // drive mounted again, the game folder moved) starts after the record's first write.
    std::function<bool(const SeenStep&)> after;
    // Kills inside writes, copies and removals too. Such a cut differs from the kill before its step
    // only in the bytes of one file, or half a folder, under a private name: a walk that differs from
    // another only in how a start finds its files leaves the cuts to that one.
    bool inside = true;
};

// For WalkPoints::after: a rename onto a name in `folder`, as a record's write ends.
std::function<bool(const SeenStep&)> renamed_into(const std::filesystem::path& folder);

// A walk like kill_at_every_file_step over the points that can leave a start something new
// (kill_points.h tells which), in far fewer runs: a first run to the end, checked first, tells the
// steps, then each point is a run of its own, its step counted in its track. Answers how many
// children were killed.
int kill_at_distinct_file_steps(const std::filesystem::path& scope, const std::function<void()>& run,
                                const std::function<void(const KillPoint& point)>& check,
                                const WalkPoints& points = {});

// killed_before_file_step with the steps counted from just after the first that `after` holds for (its
// kind and path; a rename's new name), so that steps before it whose number varies from run to run (a
// tree's copy on a few threads) do not move the point: a test can make a point again, to walk a
// second run (a start's settling) from what it leaves.
bool killed_before_file_step_after(const std::filesystem::path& scope,
                                   const std::function<bool(FsStep, const std::filesystem::path&)>& after, int step,
                                   const std::function<void()>& run);

// What a folder holds now, kept aside (as copies: links between its files are not kept) so that
// each run of a walk starts from it.
class KeptFolder {
public:
    explicit KeptFolder(std::filesystem::path folder);
    // The folder holds again exactly what it held when kept.
    void put_back() const;

private:
    std::filesystem::path folder_;
    TempDir kept_;
};

}  // namespace tallowbox::testing
