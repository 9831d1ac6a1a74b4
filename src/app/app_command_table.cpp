/*
 * Calls the list function of each subsystem, moves the returned rows into a single vector and
 * constructs the table from it. The first call does all this work, and later calls return the same
 * object. A list function adds nothing to the table until it is called here.
 */
#include "app/app_command_table.h"

#include <algorithm>
#include <iterator>

#include "app/app_commands.h"
#include "app/game_profile_commands.h"
#include "auth/auth_commands.h"
#include "kenshi/kenshi_discovery_commands.h"
#include "valheim/discovery/valheim_discovery_commands.h"
#include "kenshi/kenshi_commands.h"
#include "kenshi/re_kenshi_commands.h"
#include "state/state_commands.h"
#include "valheim/config/config_commands.h"
#include "valheim/packs/pack_commands.h"
#include "valheim/session/session_commands.h"

namespace tallowbox {

const ipc::CommandTable& app_command_table() {
    // C++ runs this initialiser once even if several threads make the first call together; the
    // others wait for it.
    static const ipc::CommandTable table([] {
        std::vector<ipc::CommandRow> lists[] = {app_commands(),
                                                game_profile_commands(),
                                                state_commands(),
                                                valheim_discovery_commands(),
                                                kenshi_discovery_commands(),
                                                re_kenshi_commands(),
                                                valheim_pack_commands(),
                                                valheim_session_commands(),
                                                valheim_config_commands(),
                                                kenshi_commands(),
                                                auth_commands()};
        std::size_t count = 0;
        for (const auto& list : lists) count += list.size();
        // Sized once: the rows are large, and growing by doubling would move them again and again.
        std::vector<ipc::CommandRow> rows;
        // Lists of 4 and 3 rows give a count of 7, so no append below reallocates.
        rows.reserve(count);
        // This std::move is the range algorithm. It needs a non-const list, since const rows could
        // not be moved from. Rows keep the order of the lists above.
        for (auto& list : lists) std::move(list.begin(), list.end(), std::back_inserter(rows));
        return rows;
    }());
    return table;
}

}  // namespace tallowbox
