/*
 * Merges the routed commands open to pages with the shell's plugin commands into one list and
 * grants that same list to both window labels.
 */
#include "app/page_permissions.h"

#include <vector>

#include "app/app_command_table.h"
#include "webview/app_context.h"
#include "webview/shell_command_table.h"

namespace tallowbox {
namespace {

ipc::Permissions build_page_permissions() {
    const auto rows = app_command_table().rows();
    const auto plugins = webview::plugin_commands_for_pages();
    std::vector<std::string_view> commands;
    commands.reserve(rows.size() + plugins.size());
    for (const auto& row : rows) {
        if (row.pages_may_call) commands.push_back(row.name);
    }
    commands.insert(commands.end(), plugins.begin(), plugins.end());
    return ipc::Permissions({{webview::kMainWindowLabel, commands}, {webview::kSessionWindowLabel, commands}});
}

}  // namespace

const ipc::Permissions& page_permissions() {
    // Initialised on the first call, once even if threads race here; later calls return the same
    // object.
    static const ipc::Permissions permissions = build_page_permissions();
    return permissions;
}

}  // namespace tallowbox
