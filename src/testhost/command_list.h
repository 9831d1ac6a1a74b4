#pragma once
// What pages may call, printed by `tallowbox-testhost --commands` so the page's own command table
// can be checked against it:
//
//   {"commands":{"launch_kenshi":["installationPath","profileId",...],...},"plugins":["plugin:window|minimize",...]}
//
// Commands carry their page argument keys in decoding order; routed commands that no page may
// call are left out.

#include <span>
#include <string>
#include <string_view>

#include "ipc/command_table.h"

namespace tallowbox::testhost {

std::string command_list_json(const ipc::CommandTable& table, std::span<const std::string_view> plugin_commands);

}  // namespace tallowbox::testhost
