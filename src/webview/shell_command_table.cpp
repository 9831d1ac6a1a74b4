#include "webview/shell_command_table.h"

#include <array>
#include <utility>

namespace tallowbox::webview {
namespace {

constexpr std::array<std::pair<std::string_view, ShellCommand>, 14> kShellCommands{{
    {"plugin:window|minimize", ShellCommand::kMinimize},
    {"plugin:window|toggle_maximize", ShellCommand::kToggleMaximize},
    {"plugin:window|internal_toggle_maximize", ShellCommand::kToggleMaximize},
    {"plugin:window|is_maximized", ShellCommand::kIsMaximized},
    {"plugin:window|close", ShellCommand::kClose},
    {"plugin:window|start_dragging", ShellCommand::kStartDragging},
    {"plugin:window|set_focus", ShellCommand::kSetFocus},
    {"plugin:window|set_title", ShellCommand::kSetTitle},
    {"plugin:window|show", ShellCommand::kShow},
    {"plugin:dialog|open", ShellCommand::kOpenDialog},
    {"plugin:dialog|message", ShellCommand::kMessageDialog},
    {"plugin:app|version", ShellCommand::kAppVersion},
    {"plugin:app|name", ShellCommand::kAppName},
    {"plugin:app|identifier", ShellCommand::kAppIdentifier},
}};

}  // namespace

std::optional<ShellCommand> shell_command_for(std::string_view name) {
    for (auto [command_name, command] : kShellCommands) {
        if (command_name == name) return command;
    }
    return std::nullopt;
}

std::string unsupported_text(std::string_view name) {
    return "Command " + std::string(name) + " is not available in tallowbox desktop";
}

}  // namespace tallowbox::webview
