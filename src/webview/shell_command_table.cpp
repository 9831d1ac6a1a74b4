/*
 * Maps the command names a page sends to the shell's actions, and lists the plugin commands a page
 * may call. One constant table pairs names with actions; the other holds names that are permitted
 * but have no action. The lookup reads the first table alone, while the permitted list joins both,
 * so a name from the second is allowed yet finds no action. The refusal text is worded for that
 * case.
 */
#include "webview/shell_command_table.h"

#include <array>
#include <utility>
#include <vector>

namespace tallowbox::webview {
namespace {

// The count must change with the rows. A fifteenth pair under 14 does not compile, but a count one
// too high does: the spare entry gets an empty name and the enum's zero value, kMinimize, so
// looking up an empty name would minimize the window. Two names may share one action, as both
// maximize toggles do.
constexpr std::array<std::pair<std::string_view, ShellCommand>, 14> kCarriedOut{{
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

// The rest of the core plugins' default sets, which pages may call and which answer the refusal:
// the read-only window defaults, the dialog defaults, nothing of the log plugin.
constexpr std::array<std::string_view, 88> kAnsweredUnavailable = {
    // app
    "plugin:app|bundle_type",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|shell_version",
    // event
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // image
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    // menu
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    // path
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // webview
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
    // dialog
    "plugin:dialog|save",
};

}  // namespace

// Compares the whole name, prefix and case included, so "minimize" alone finds nothing. An empty
// result covers both a permitted command without an action and a name in neither table; the caller
// cannot tell them apart from this result.
std::optional<ShellCommand> shell_command_for(std::string_view name) {
    for (auto [command_name, command] : kCarriedOut) {
        if (command_name == name) return command;
    }
    return std::nullopt;
}

// The span views a function-local static that is built once, on the first call, and not changed
// afterwards, so it stays valid after the return. It holds 88 + 14 = 102 names.
std::span<const std::string_view> plugin_commands_for_pages() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all(kAnsweredUnavailable.begin(), kAnsweredUnavailable.end());
        // Taking these names from the table makes a new row there callable by pages without a
        // second entry. A name moved over from kAnsweredUnavailable must be deleted there, or it
        // is listed twice.
        for (auto [name, command] : kCarriedOut) all.push_back(name);
        return all;
    }();
    return names;
}

// Does not check the name against either table. For "plugin:path|join" it gives "Command
// plugin:path|join is not available in tallowbox desktop".
std::string unsupported_text(std::string_view name) {
    return "Command " + std::string(name) + " is not available in tallowbox desktop";
}

}  // namespace tallowbox::webview
