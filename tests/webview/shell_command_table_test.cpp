/*
 * Checks that the plugin commands the shell carries out lie within the list pages may call, and
 * that the application's context holds the expected identity and main window. shell_command_for
 * tells whether there is an action for a name, and plugin_commands_for_pages which names a page
 * may use, so a new command has to be known to both.
 */
#include "webview/shell_command_table.h"

#include <set>

#include <gtest/gtest.h>

#include "ipc/permissions.h"
#include "webview/app_context.h"

namespace tallowbox::webview {
namespace {

TEST(ShellCommands, EveryCommandTheShellCarriesOutIsOneAPageMayCall) {
    // Kept by hand: a command newly carried out is covered only once its name is added here.
    const char* carried[] = {"plugin:window|minimize",
                             "plugin:window|toggle_maximize",
                             "plugin:window|internal_toggle_maximize",
                             "plugin:window|is_maximized",
                             "plugin:window|close",
                             "plugin:window|start_dragging",
                             "plugin:window|set_focus",
                             "plugin:window|set_title",
                             "plugin:window|show",
                             "plugin:dialog|open",
                             "plugin:dialog|message",
                             "plugin:app|version",
                             "plugin:app|name",
                             "plugin:app|identifier"};
    const auto for_pages = plugin_commands_for_pages();
    std::set<std::string_view> names(for_pages.begin(), for_pages.end());
    // The set drops repeated names, so this counts distinct ones; adding or removing a permitted
    // command means changing the number.
    EXPECT_EQ(names.size(), 102u);
    for (const char* name : carried) {
        EXPECT_TRUE(shell_command_for(name)) << name;
        EXPECT_TRUE(names.contains(name)) << name;
    }
}

TEST(ShellCommands, OthersAreNotCarriedOut) {
    // Two names share one action, since plugin:window|internal_toggle_maximize also gives
    // kToggleMaximize.
    EXPECT_EQ(shell_command_for("plugin:window|internal_toggle_maximize"), ShellCommand::kToggleMaximize);
    EXPECT_FALSE(shell_command_for("plugin:window|maximize"));
    EXPECT_FALSE(shell_command_for("plugin:menu|new"));
    EXPECT_FALSE(shell_command_for("app_info"));
    EXPECT_EQ(unsupported_text("plugin:menu|new"), "Command plugin:menu|new is not available in tallowbox desktop");
}

TEST(AppContext, MainWindowAndIdentity) {
    // Empty assets are enough, as only identity and window settings are read.
    AppContext context = build_app_context(FrontendAssets({}, {}, {}));
    EXPECT_EQ(context.product_name, "tallowbox");
    EXPECT_EQ(context.version, "0.1.13");
    EXPECT_EQ(context.identifier, "com.tallowbox.desktop");
    const WindowConfig& main = context.main_window;
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "tallowbox://localhost/index.html");
    EXPECT_EQ(main.title, "tallowbox");
    EXPECT_EQ(std::pair(main.width, main.height), std::pair(1240, 820));
    EXPECT_EQ(std::pair(main.min_width, main.min_height), std::pair(800, 600));
    // Red and blue differ, so swapped channels would fail here.
    EXPECT_EQ(main.background.red, 0x15);
    EXPECT_EQ(main.background.blue, 0x1C);
    EXPECT_FALSE(main.decorated);
    EXPECT_TRUE(main.resizable);
    // The start page must be classed as the application's own; a scheme or host changed on one
    // side alone fails here.
    EXPECT_EQ(ipc::page_origin_of(main.url), ipc::PageOrigin::kApp);
}

}  // namespace
}  // namespace tallowbox::webview
