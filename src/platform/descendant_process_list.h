#pragma once
// The processes one program started, and theirs, out of the whole system's list: a test host
// that starts stand-in games sees those alone, never a game of the same name that another
// program runs on the same machine. The application itself looks at every process, since a
// game already running satisfies a launch.

#include <cstdint>

#include "platform/process_list.h"

namespace tallowbox::platform {

// The processes of `snapshot` whose chain of parents reaches `root` (`root` itself left out), in
// the snapshot's order. A process whose parent is missing from the snapshot is left out too.
ProcessSnapshot descendants_of(ProcessSnapshot snapshot, std::uint32_t root);

// `all` seen through descendants_of. A program whose launcher exits before the game it started
// should make itself the child subreaper (prctl PR_SET_CHILD_SUBREAPER), so that the orphaned
// game stays its descendant.
class DescendantProcessList final : public ProcessList {
public:
    DescendantProcessList(const ProcessList& all, std::uint32_t root) : all_(all), root_(root) {}
    ProcessSnapshot snapshot() const override { return descendants_of(all_.snapshot(), root_); }

private:
    const ProcessList& all_;
    std::uint32_t root_;
};

}  // namespace tallowbox::platform
