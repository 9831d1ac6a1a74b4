#pragma once
// A file a change was about to replace that another program changed after the change read it or
// planned to take it out (an editor's save, the game writing its settings): the change takes out
// only what it meant to, so it stops there, put back, and says so rather than lose that file.

#include <system_error>

namespace tallowbox {

std::error_code changed_meanwhile();
bool is_changed_meanwhile(const std::error_code& error);

}  // namespace tallowbox
