#pragma once
// A kill -9 at a chosen file step rather than at a chosen time: the step runs in a forked child that
// the file steps' injector (core/files/fs_error.h) kills as it comes to the n-th step under a folder,
// so a test can stop a sequence at each of its steps in turn and look at what each kill left.

#include <filesystem>
#include <functional>

namespace tallowbox::testing {

// Runs `step` in a forked child killed as it comes to its file step number `passes` (from 0) on a
// path at or under `scope`, before that step acts. Whether the child was killed there; false when
// `step` came to its end first (it has fewer steps there), or the child failed otherwise.
bool killed_at_file_step(const std::filesystem::path& scope, int passes, const std::function<void()>& step);

}  // namespace tallowbox::testing
