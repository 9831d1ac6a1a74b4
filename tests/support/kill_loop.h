#pragma once
// Kill -9 at any moment, or at a chosen file step: a forked child runs a step until it is killed,
// and the test looks at what the kill left on disk.

#include <functional>

namespace tallowbox::testing {

// Runs `rounds` rounds. In each, a forked child calls `repeat(round, i)` for i = 0, 1, 2... until
// it is killed; a step that fails ends the child, which fails the round. The kill comes after the
// first step is done, after a delay that differs from round to round so the kills fall on every
// part of the step. Then `check(round)` looks at the result; a fatal failure ends the rounds.
void kill_while_repeating(int rounds, const std::function<bool(int round, int i)>& repeat,
                          const std::function<void(int round)>& check);

// A kill at a file step chosen in advance: a forked child runs `step` and is killed (SIGKILL) as
// it reaches its file step number `at` (from 0; every step the file helpers let a test watch,
// core/files/fs_error.h). Whether it was killed so; false when `step` ended in fewer steps.
bool killed_at_file_step(int at, const std::function<void()>& step);

}  // namespace tallowbox::testing
