#pragma once
// Independent jobs of a list run on a few threads: a folder of thousands of files is copied, merged
// or read faster on several, where one thread waits on each file in turn. The jobs are handed out in
// the list's order, so a failure stops the list about where one thread would have stopped it.

#include <cstddef>
#include <functional>
#include <optional>

namespace tallowbox {

// Runs job(i) for each i below `count` on up to `threads` threads, the caller's among them; a job
// answers whether it succeeded. No index after a failed one is started, so what ran is what one
// thread would have run, give or take the few jobs already under way. Answers the lowest index
// whose job failed, if any.
std::optional<std::size_t> run_jobs_in_order(std::size_t count, std::size_t threads,
                                             const std::function<bool(std::size_t)>& job);

}  // namespace tallowbox
