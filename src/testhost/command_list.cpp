/*
 * Walks the command table and then the plugin names, and writes both into a single JSON object in
 * the order they are given.
 */
#include "testhost/command_list.h"

#include "json/writer.h"

namespace tallowbox::testhost {

std::string command_list_json(const ipc::CommandTable& table, std::span<const std::string_view> plugin_commands) {
    json::Writer out;
    out.begin_object();
    out.key("commands");
    out.begin_object();
    for (const ipc::CommandRow& row : table.rows()) {
        if (!row.pages_may_call) continue;
        out.key(row.name);
        // A command without page arguments still gets its key, with an empty array.
        out.begin_array();
        for (const ipc::PageArg& arg : row.args) out.string(arg.key);
        out.end_array();
    }
    out.end_object();
    out.key("plugins");
    out.begin_array();
    for (std::string_view name : plugin_commands) out.string(name);
    out.end_array();
    out.end_object();
    return out.take();
}

}  // namespace tallowbox::testhost
