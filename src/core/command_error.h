#pragma once
// The one failure value that leaves a command body, and its only constructor.

#include <string>
#include <string_view>

namespace tallowbox {

struct CommandError {
    std::string_view code;  // static upper snake case text; the page branches on it
    std::string message;    // the user-facing sentence
};

// Logs "Local operation failed: <code>" at Warn (target tallowbox_desktop), then builds the value.
CommandError command_error(std::string_view code, std::string_view message);

// A failure answered from more than one place, named once by its subsystem:
//   inline constexpr ErrorText kModsUnreadable{"MOD_READ", "..."};
//   return command_error(kModsUnreadable);
struct ErrorText {
    std::string_view code;
    std::string_view message;
};

inline CommandError command_error(const ErrorText& text) { return command_error(text.code, text.message); }

}  // namespace tallowbox
