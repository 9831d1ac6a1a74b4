#include "ipc/permissions.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

namespace tallowbox::ipc {
namespace {

constexpr std::array<std::string_view, 2> kWindows = {"main", "valheim-session"};

// Every routed command except store_published_re_kenshi_catalog: the page builds that catalog
// itself, and no page may overwrite the native catalog file.
constexpr std::array<std::string_view, 55> kAppCommands = {
    "load_state", "save_state", "app_info", "open_app_folder", "open_external_url", "load_auth_session",
    "save_auth_session", "clear_auth_session", "start_desktop_auth_login", "take_desktop_auth_login_result",
    "cancel_desktop_auth_login", "discover_kenshi_installations", "inspect_kenshi_installation",
    "discover_valheim_installations", "inspect_valheim_installation", "list_valheim_packs", "import_valheim_pack",
    "prepare_valheim_profile", "write_valheim_profile_art", "read_valheim_profile_art", "delete_game_profile",
    "open_valheim_profile_folder", "list_valheim_profile_plugins", "install_valheim_pack",
    "install_valheim_catalog_release", "valheim_profile_has_bepinex", "launch_kenshi", "kenshi_session_status",
    "read_kenshi_shared_install_status", "read_kenshi_profile_mods_cfg", "sync_kenshi_profile_mods_cfg",
    "install_kenshi_mod_folder", "apply_kenshi_pack_folder", "append_kenshi_profile_mods",
    "set_kenshi_profile_load_order", "launch_valheim", "valheim_session_status", "valheim_session_log",
    "valheim_session_resources", "open_valheim_session_window", "dismiss_valheim_session_window",
    "list_valheim_configs", "load_valheim_config", "save_valheim_config", "restore_valheim_pack_defaults",
    "restore_valheim_mod_defaults", "capture_kenshi_snapshot", "list_kenshi_snapshots", "load_kenshi_snapshot",
    "list_re_kenshi_releases", "refresh_re_kenshi_releases", "cache_re_kenshi_release", "open_re_kenshi_installer",
    "list_test_lab_scenarios", "run_kenshi_test_lab_scenario",
};

// The shell's plugin commands: the default sets of its core plugins, seven window actions and the
// dialog defaults. Nothing of the log plugin.
constexpr std::array<std::string_view, 102> kPluginCommands = {
    // app
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|supports_multiple_windows", "plugin:app|version",
    "plugin:app|shell_version",
    // event
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    // image
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba",
    "plugin:image|size",
    // menu
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new",
    "plugin:menu|popup", "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at",
    "plugin:menu|set_accelerator", "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu", "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked",
    "plugin:menu|set_enabled", "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    // path
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute",
    "plugin:path|join", "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    // resources
    "plugin:resources|close",
    // tray
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    // webview
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window: the read-only defaults, then the seven actions the page's title bar needs
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled",
    "plugin:window|is_focused", "plugin:window|is_fullscreen", "plugin:window|is_maximizable",
    "plugin:window|is_maximized", "plugin:window|is_minimizable", "plugin:window|is_minimized",
    "plugin:window|is_resizable", "plugin:window|is_visible", "plugin:window|monitor_from_point",
    "plugin:window|outer_position", "plugin:window|outer_size", "plugin:window|primary_monitor",
    "plugin:window|scale_factor", "plugin:window|scene_identifier", "plugin:window|theme", "plugin:window|title",
    "plugin:window|close", "plugin:window|minimize", "plugin:window|set_focus", "plugin:window|set_title",
    "plugin:window|show", "plugin:window|start_dragging", "plugin:window|toggle_maximize",
    // dialog
    "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save",
};

const std::unordered_set<std::string_view>& allowed_names() {
    static const std::unordered_set<std::string_view> names = [] {
        std::unordered_set<std::string_view> all(kAppCommands.begin(), kAppCommands.end());
        all.insert(kPluginCommands.begin(), kPluginCommands.end());
        return all;
    }();
    return names;
}

// True when `url` is `origin` itself or `origin` followed by a path, query or fragment.
bool has_origin(std::string_view url, std::string_view origin) {
    if (!url.starts_with(origin)) return false;
    auto rest = url.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace

PageOrigin page_origin_of(std::string_view page_url) {
    if (has_origin(page_url, kAppOrigin)) return PageOrigin::kApp;
    if (has_origin(page_url, kDevServerOrigin)) return PageOrigin::kDevServer;
    return PageOrigin::kForeign;
}

bool command_allowed(std::string_view command, const Caller& caller, bool development_build) {
    bool origin_granted = caller.origin == PageOrigin::kApp ||
                          (caller.origin == PageOrigin::kDevServer && development_build);
    if (!origin_granted) return false;
    if (std::find(kWindows.begin(), kWindows.end(), caller.window) == kWindows.end()) return false;
    return allowed_names().contains(command);
}

std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::span<const std::string_view> allowed_app_commands() { return kAppCommands; }
std::span<const std::string_view> allowed_plugin_commands() { return kPluginCommands; }

}  // namespace tallowbox::ipc
