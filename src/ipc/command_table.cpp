/*
 * Owns the command rows and finds them by exact name.
 */
#include "ipc/command_table.h"

#include <stdexcept>
#include <string>

namespace tallowbox::ipc {

CommandTable::CommandTable(std::vector<CommandRow> rows) : rows_(std::move(rows)) {
    // The index points into `rows_`, so that vector must not grow or reallocate afterwards.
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

}  // namespace tallowbox::ipc
