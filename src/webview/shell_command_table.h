#pragma once
// The shell's own commands ("plugin:<plugin>|<command>"): those the page may call, and what the
// shell does for each. Those it carries out run on the GTK main thread; the others answer a
// plain-text refusal.

#include <optional>
#include <span>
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

// Every shell command a page may call, carried out or not.
std::span<const std::string_view> plugin_commands_for_pages();

// The refusal of a permitted plugin command that this program does not carry out.
std::string unsupported_text(std::string_view name);

}  // namespace tallowbox::webview
