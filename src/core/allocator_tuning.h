#pragma once
// How the process's allocator treats blocks of megabytes: command answers, files read whole.

namespace tallowbox {

// Blocks of up to 32 MiB come from the heap, and freed ones stay there for the next command
// (up to 64 MiB free at the top of a heap) instead of going back to the system. Left to itself,
// glibc maps each such block fresh and unmaps it when it is freed, and a block the size of the
// last one is mapped again every time: every page of every large answer then faulted anew, which
// cost more than writing the answer. Called once, at start.
void reuse_large_blocks();

}  // namespace tallowbox
