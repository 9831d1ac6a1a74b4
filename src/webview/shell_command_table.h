#pragma once
// The shell's own commands that the page uses ("plugin:<plugin>|<command>"), and what each one
// does. Every one of them runs on the GTK main thread. The permission table allows more plugin
// commands than these; the others answer a plain-text refusal.

#include <optional>
#include <string>
#include <string_view>

namespace tallowbox::webview {

enum class ShellCommand {
    kMinimize,
    kToggleMaximize,  // also the drag region's double click
    kIsMaximized,
    kClose,
    kStartDragging,
    kSetFocus,
    kSetTitle,  // {"value": text}
    kShow,
    kOpenDialog,     // {"options": {"directory", "multiple", "title"}}: a path, a list, or null
    kMessageDialog,  // {"message": text, "title": text}
    kAppVersion,
    kAppName,
    kAppIdentifier,
};

std::optional<ShellCommand> shell_command_for(std::string_view name);

// The refusal of a permitted plugin command that this program does not carry out.
std::string unsupported_text(std::string_view name);

}  // namespace tallowbox::webview
