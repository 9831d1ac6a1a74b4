#pragma once
// The table the dispatcher routes by name. The application joins every subsystem's rows (see
// ipc/command_row.h) into one (app/app_command_table.h).

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ipc/command_row.h"

namespace tallowbox::ipc {

class CommandTable {
public:
    // A name given twice is a programming error and throws std::logic_error.
    explicit CommandTable(std::vector<CommandRow> rows);
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;

    // Exact, case-sensitive match on the whole name; nothing otherwise.
    const CommandRow* find(std::string_view name) const;
    std::span<const CommandRow> rows() const { return rows_; }

private:
    std::vector<CommandRow> rows_;
    std::unordered_map<std::string_view, const CommandRow*> by_name_;
};

}  // namespace tallowbox::ipc
