#pragma once
// The table of every command the page can reach by name. Each subsystem declares its rows in its
// own list function (see ipc/command_row.h); command_table() joins them.

#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

// One list per subsystem, each defined in that subsystem's folder.
std::vector<ipc::CommandRow> core_commands();            // src/ipc/core_commands.cpp
std::vector<ipc::CommandRow> state_commands();           // src/state/state_commands.cpp
std::vector<ipc::CommandRow> valheim_discovery_commands();  // src/discovery/valheim_discovery_commands.cpp
std::vector<ipc::CommandRow> kenshi_discovery_commands();   // src/discovery/kenshi_discovery_commands.cpp
std::vector<ipc::CommandRow> runtime_commands();         // src/runtime/runtime_commands.cpp
std::vector<ipc::CommandRow> valheim_pack_commands();    // src/valheim/pack_commands.cpp
std::vector<ipc::CommandRow> valheim_session_commands();  // src/valheim/session_commands.cpp
std::vector<ipc::CommandRow> valheim_config_commands();  // src/valheim/config/config_commands.cpp
std::vector<ipc::CommandRow> kenshi_commands();          // src/kenshi/kenshi_commands.cpp
std::vector<ipc::CommandRow> auth_commands();            // src/auth/auth_commands.cpp

namespace ipc {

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

// Every subsystem's rows, built once.
const CommandTable& command_table();

}  // namespace ipc
}  // namespace tallowbox
