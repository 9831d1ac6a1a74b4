/*
 * Feeds hand-written step lists to distinct_points and compares the points it keeps, as text and
 * in order, with the expected ones. Small builders make the steps, and before and inside spell the
 * expected points. The steps are plain data: no file is touched and no process is killed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kill_points.h"

namespace tallowbox::testing {
namespace {

using enum FsStep;

SeenStep seen(FsStep kind, const std::string& path, bool stood = false, bool cuttable = false) {
    return {kind, path, {}, stood, cuttable, StepTrack::kOwnThread};
}

// The source name ties a rename to the temporary opened under it; without it the opening would not
// count as a temporary's.
SeenStep renamed(const std::string& to, const std::string& from) { return {kRename, to, from, true, false}; }

// Copies are numbered on their own track, so the first copy is step 1 however many other steps
// came before it.
SeenStep copied(const std::string& path) { return {kCopy, path, {}, false, true, StepTrack::kCopies}; }

std::vector<std::string> described(const std::vector<KillPoint>& points) {
    std::vector<std::string> all;
    for (const auto& point : points) all.push_back(point.describe());
    return all;
}

std::string before(int step) { return "killed before file step " + std::to_string(step); }
std::string inside(int step) { return "killed inside file step " + std::to_string(step); }

// Each rule leaves out only points whose state a kept point leaves too; every kind of step keeps one.
TEST(KillPoints, OnlyThePointsThatCanLeaveAStartSomethingNewAreKept) {
    // The fixed target keeps both temporaries' renames in /d/r, the folder the last case's walk
    // waits for.
    const auto record_written_after = [](const std::string& from) { return renamed("/d/r/record", from); };
    struct Case {
        std::string what;
        std::vector<SeenStep> steps;
        WalkPoints points;
        std::vector<std::string> chosen;
    };
    // Steps left out still take a number: in the first case 1 and 2 are dropped and the points
    // start at 3. In the second, folders 2 to 4 fill /d/new, so the middle one, 3, goes, and so
    // does copy 2; the rename is step 5 because the three copies are not counted with it.
    const Case cases[] = {
        {"a read and a folder made again change nothing; an open of a file written later may",
         {seen(kOpen, "/d/read", true), seen(kCreateDir, "/d", true), seen(kOpen, "/d/f", true),
          seen(kWrite, "/d/f", true, true)},
         {},
         {before(3), before(4), inside(4)}},
        {"a folder's fill keeps the first and the last of each kind",
         {seen(kCreateDir, "/d/new"), seen(kCreateDir, "/d/new/a"), seen(kCreateDir, "/d/new/a/b"),
          seen(kCreateDir, "/d/new/a/b/c"), copied("/d/new/a/1"), copied("/d/new/a/2"), copied("/d/new/a/3"),
          seen(kRename, "/d/old", false)},
         {},
         {before(1), before(2), before(4), before(1) + " among the copies", inside(1) + " among the copies",
          before(3) + " among the copies", inside(3) + " among the copies", before(5)}},
        {"a temporary after the first in its folder keeps only the kill before its opening",
         {seen(kOpen, "/d/r/t1"), seen(kWrite, "/d/r/t1", true, true), record_written_after("/d/r/t1"),
          seen(kOpen, "/d/r/t2"), seen(kWrite, "/d/r/t2", true, true), record_written_after("/d/r/t2")},
         {},
         {before(1), before(2), inside(2), before(3), before(4)}},
        {"a removal is cut inside only where it has entries to leave half gone",
         {seen(kRemove, "/d/file", true, false), seen(kRemove, "/d/folder", true, true)},
         {},
         {before(1), before(2), inside(2)}},
        {"a walk from after the record's write, without cuts",
         {seen(kOpen, "/d/r/t1"), seen(kWrite, "/d/r/t1", true, true), record_written_after("/d/r/t1"),
          seen(kWrite, "/d/g", false, true), seen(kRemove, "/d/h", true, true)},
         {.after = renamed_into("/d/r"), .inside = false},
         {before(4), before(5)}},
    };
    for (const auto& c : cases) {
        // A mismatch is not fatal, so the later cases still run and the text tells which one
        // failed.
        EXPECT_EQ(described(distinct_points(c.steps, c.points)), c.chosen) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::testing
