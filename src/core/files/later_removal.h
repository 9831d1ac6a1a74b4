#pragma once
// Removing a folder after the answer: an old copy that nothing reads any more (a workspace just
// swapped out) goes on one background thread, so the request that set it aside does not wait for
// thousands of unlinks. The folder must have a private name that start-up sweeps: a kill part-way
// through leaves the rest of it to that sweep.

#include <filesystem>

namespace tallowbox {

// Hands `folder` to the background thread, which removes it with everything under it.
void remove_tree_later(std::filesystem::path folder);

// Returns once every folder handed over so far is removed; the thread has then ended, so a process
// may fork. The program's end waits the same way.
void wait_for_later_removals();

}  // namespace tallowbox
