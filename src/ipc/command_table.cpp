#include "ipc/command_table.h"

#include <stdexcept>
#include <string>

namespace tallowbox::ipc {

CommandTable::CommandTable(std::vector<CommandRow> rows) : rows_(std::move(rows)) {
    for (const auto& row : rows_) {
        if (!by_name_.emplace(row.name, &row).second) {
            throw std::logic_error("command declared twice: " + std::string(row.name));
        }
    }
}

const CommandRow* CommandTable::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const CommandTable& command_table() {
    static const CommandTable table([] {
        std::vector<CommandRow> rows;
        for (auto list : {core_commands, state_commands, valheim_discovery_commands, kenshi_discovery_commands,
                          runtime_commands, valheim_pack_commands, valheim_session_commands, valheim_config_commands,
                          kenshi_commands, auth_commands}) {
            for (auto& row : list()) rows.push_back(std::move(row));
        }
        return rows;
    }());
    return table;
}

}  // namespace tallowbox::ipc
