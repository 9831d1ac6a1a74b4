#pragma once
// Kill -9 at any moment: a forked child repeats a step until it is killed, and the test looks at
// what the kill left on disk.

#include <functional>

namespace tallowbox::testing {

// Runs `rounds` rounds. In each, a forked child calls `repeat(round, i)` for i = 0, 1, 2... until
// it is killed; a step that fails ends the child, which fails the round. The kill comes after the
// first step is done, after a delay that differs from round to round so the kills fall on every
// part of the step. Then `check(round)` looks at the result; a fatal failure ends the rounds.
void kill_while_repeating(int rounds, const std::function<bool(int round, int i)>& repeat,
                          const std::function<void(int round)>& check);

}  // namespace tallowbox::testing
