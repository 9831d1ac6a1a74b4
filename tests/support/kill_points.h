#pragma once
// The points of a kill walk that can leave a start something new, chosen from the steps a run to the
// end took (file_step_kills.h). Each point left out leaves what a point kept leaves, up to what no
// start looks at, so a walk proves the same in far fewer runs:
// - a step that changes nothing: the opening of a file that stood and that the run does not write
//   later (a read), the making of a folder that stood;
// - among the steps that fill a folder the run made (its folders made one in another, its files
//   copied), counted on one thread, all but the first and the last of each kind: those between leave
//   the same folder, only with more or fewer of its entries;
// - a temporary file's write, before and inside it, and its rename into place, where the walk has
//   already written one in the same folder and renamed it: nothing reads a temporary before its
//   rename, and the start sweeps it as it swept the first; the kill before its opening stays;
// - inside a removal of one file or of an empty folder, where there is nothing to leave half gone.
// Every kind of step still gets a kill before it, and each kind of write one inside it.

#include <span>
#include <vector>

#include "support/file_step_kills.h"

namespace tallowbox::testing {

// `steps` in the order the run took them, each counted on its own thread or elsewhere.
std::vector<KillPoint> distinct_points(std::span<const SeenStep> steps, const WalkPoints& points);

}  // namespace tallowbox::testing
