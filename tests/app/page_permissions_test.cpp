/*
 * Pins down which commands a page may call and how a call is turned away. The list of names is
 * compared whole with what page_permissions() grants to the two windows of the program, so a
 * command added or dropped on one side alone fails. Further tests cover other window names, the
 * flag on each row of the routed command table, and the origin of the calling page. The last one
 * goes through the command harness and tells from the wording of each answer which stage gave it:
 * permission, routing or argument decoding.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_command_table.h"
#include "app/page_permissions.h"
#include "support/command_harness.h"

namespace tallowbox {
namespace {

using ipc::Caller;
using ipc::PageOrigin;

// Every command a page may call. A new command widens this list only when it is added here too.
const std::vector<std::string> kGrantedToPages = {
    "app_info",
    "append_kenshi_profile_mods",
    "apply_kenshi_pack_folder",
    "cache_re_kenshi_release",
    "cancel_desktop_auth_login",
    "capture_kenshi_snapshot",
    "clear_auth_session",
    "delete_game_profile",
    "discover_kenshi_installations",
    "discover_valheim_installations",
    "dismiss_valheim_session_window",
    "import_valheim_pack",
    "inspect_kenshi_installation",
    "inspect_valheim_installation",
    "install_kenshi_mod_folder",
    "install_valheim_catalog_release",
    "install_valheim_pack",
    "kenshi_session_status",
    "launch_kenshi",
    "launch_valheim",
    "list_kenshi_snapshots",
    "list_re_kenshi_releases",
    "list_test_lab_scenarios",
    "list_valheim_configs",
    "list_valheim_packs",
    "list_valheim_profile_plugins",
    "load_auth_session",
    "load_kenshi_snapshot",
    "load_state",
    "load_valheim_config",
    "open_app_folder",
    "open_external_url",
    "open_re_kenshi_installer",
    "open_valheim_profile_folder",
    "open_valheim_session_window",
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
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
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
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
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|close",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|minimize",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_focus",
    "plugin:window|set_title",
    "plugin:window|show",
    "plugin:window|start_dragging",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|toggle_maximize",
    "prepare_valheim_profile",
    "read_kenshi_profile_mods_cfg",
    "read_kenshi_shared_install_status",
    "read_valheim_launch_options",
    "read_valheim_profile_art",
    "refresh_re_kenshi_releases",
    "restore_valheim_mod_defaults",
    "restore_valheim_pack_defaults",
    "run_kenshi_test_lab_scenario",
    "save_auth_session",
    "save_state",
    "save_valheim_config",
    "set_kenshi_profile_load_order",
    "start_desktop_auth_login",
    "sync_kenshi_profile_mods_cfg",
    "take_desktop_auth_login_result",
    "valheim_profile_has_bepinex",
    "valheim_session_log",
    "valheim_session_resources",
    "valheim_session_status",
    "write_valheim_profile_art",
};

TEST(PagePermissions, TheMainAndSessionWindowsAreGrantedExactlyTheListedCommands) {
    // The count is kept apart from the comparison below: a name added to both the list and the
    // grants still fails here until this number is changed as well.
    EXPECT_EQ(kGrantedToPages.size(), 158u);
    for (auto window : {"main", "valheim-session"}) {
        // Comparing vectors also compares their order, so a new name has to go into its sorted
        // place in the list. The order is by character code: "app_info" stands before
        // "append_kenshi_profile_mods" because the underscore sorts before "e".
        EXPECT_EQ(page_permissions().granted(window), kGrantedToPages) << window;
    }
}

TEST(PagePermissions, NoOtherWindowIsGrantedAnything) {
    // Two of these differ from a granted name only by a capital letter or a trailing space, and
    // one is empty, so a window's name has to match exactly to be granted anything.
    for (auto window : {"settings", "popup", "Main", "valheim-session ", ""}) {
        EXPECT_TRUE(page_permissions().granted(window).empty()) << window;
    }
}

TEST(PagePermissions, EveryRoutedCommandButTheCatalogStoreIsGranted) {
    for (const auto& row : app_command_table().rows()) {
        // This checks both directions: the catalog store must not be open to pages, and every
        // other row must be. A new routed command that pages may not call fails here until it is
        // named as an exception too.
        EXPECT_EQ(row.pages_may_call, row.name != "store_published_re_kenshi_catalog") << row.name;
        // Both bounds are inclusive: "app_info" has 8 characters and
        // "store_published_re_kenshi_catalog" has 33. They apply to the routed rows, not to the
        // granted list, where "plugin:menu|set_as_windows_menu_for_nsapp" has 41.
        EXPECT_GE(row.name.size(), 8u);
        EXPECT_LE(row.name.size(), 33u);
    }
}

TEST(PagePermissions, TheDevelopmentServerCountsOnlyInDevelopmentBuilds) {
    // The main window is granted app_info, so the origin alone decides here. The expected value is
    // the build's own constant, which lets the same line hold in both kinds of build: allowed in a
    // development build, refused in any other. A foreign origin is refused in both.
    EXPECT_EQ(page_permissions().allows("app_info", Caller{"main", PageOrigin::kDevServer}), ipc::kDevelopmentBuild);
    EXPECT_FALSE(page_permissions().allows("app_info", Caller{"main", PageOrigin::kForeign}));
}

TEST(PagePermissions, TheCheckComesBeforeRoutingAndArgumentDecoding) {
    testing::CommandHarness harness;
    Caller main{"main", PageOrigin::kApp};
    // The command is in the routed table but not granted, and "5" is not an object with named
    // arguments. Were the arguments decoded first, the answer would complain about them instead of
    // refusing the command.
    auto refused = harness.call_as(main, "store_published_re_kenshi_catalog", "5");
    EXPECT_EQ(refused.kind, ipc::Answer::Kind::kRefusal);
    EXPECT_EQ(refused.text, "Command store_published_re_kenshi_catalog not allowed by ACL");
    // A name that no table knows gets the same wording as a known command that is not granted,
    // since the permission check answers before anything looks for a route.
    EXPECT_EQ(harness.call_as(main, "unknown_name").text, "Command unknown_name not allowed by ACL");
    // The same window may call app_info from the app's own page, so this refusal comes from the
    // foreign origin alone.
    EXPECT_EQ(harness.call_as(Caller{"main", PageOrigin::kForeign}, "app_info").text,
              "Command app_info not allowed by ACL");
    // This name is on the granted list, so it passes the permission check and fails one stage
    // later, where the harness finds no route for it.
    EXPECT_EQ(harness.call_as(main, "plugin:window|close").text, "Command plugin:window|close not found");
    // Granted and routed, but called without arguments, this one gets as far as decoding, which
    // names the first missing key. It also shows that a call from the session window passes the
    // permission check.
    EXPECT_EQ(harness.call_as(Caller{"valheim-session", PageOrigin::kApp}, "run_kenshi_test_lab_scenario").text,
              "invalid args `scenarioId` for command `run_kenshi_test_lab_scenario`: command "
              "run_kenshi_test_lab_scenario missing required key scenarioId");
}

}  // namespace
}  // namespace tallowbox
