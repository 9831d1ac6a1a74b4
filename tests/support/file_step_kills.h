#pragma once
// A kill -9 at every point of a step, one point after another, chosen by the file steps the
// program takes (core/files/fs_error.h's watch_fs_steps) rather than by time: each run is a
// forked child killed just before its Nth file step, or in the middle of that step, so a test
// walks every moment between two steps, and every write or removal cut short, in a known number
// of runs.

#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace tallowbox::testing {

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
    std::string describe() const;
};

// Runs `run` in a forked child killed at each point in turn: before file step 1, 2, 3... (steps
// on paths at or under `scope`), and also inside each of those steps that writes, copies or
// removes. After each run `check(point)` looks at what it left and sets up the next run, which must then
// take the same steps as the one before. Ends with the first child that runs to the end (checked
// too); answers how many children were killed. The child must not use the test's assertions: a
// failed step is for `check` to find on disk.
int kill_at_every_file_step(const std::filesystem::path& scope, const std::function<void()>& run,
                            const std::function<void(const KillPoint& point)>& check);

// One point of such a walk: `run` in a forked child killed just before its `step`th file step under
// `scope` (counted as above). Whether it was killed there; false when it ran to the end first.
bool killed_before_file_step(const std::filesystem::path& scope, int step, const std::function<void()>& run);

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
