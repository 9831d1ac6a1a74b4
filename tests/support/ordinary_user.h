#pragma once
// Tests run as root, where permission bits stop nothing. A player runs as an ordinary user: a step
// that meets a folder it may not write is run in a forked child that is one.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tallowbox::testing {

// Hands `tree` (everything under it, links not followed) to an ordinary user, then runs `body` in a
// forked child as that user and answers what it answered; none when the child could not become the
// user or did not end on its own. The child must not use the test's assertions: it answers what it
// saw, for the test to check.
std::optional<std::string> as_ordinary_user(const std::filesystem::path& tree,
                                            const std::function<std::string()>& body);

}  // namespace tallowbox::testing
