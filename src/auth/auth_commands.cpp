/*
 * Binds the sign-in functions to the names of their command rows. Saving a session and opening a
 * link each take one argument, so those two rows also give its name; the other five give none.
 */
#include "auth/auth_commands.h"

#include "auth/desktop_login.h"
#include "auth/external_link.h"
#include "auth/session_file.h"

namespace tallowbox {

std::vector<ipc::CommandRow> auth_commands() {
    using namespace auth;
    return {
        ipc::sync_command<&load_auth_session>("load_auth_session"),
        ipc::sync_command<&save_auth_session>("save_auth_session", {"session"}),
        ipc::sync_command<&clear_auth_session>("clear_auth_session"),
        ipc::sync_command<&open_external_url>("open_external_url", {"url"}),
        ipc::sync_command<&start_desktop_auth_login>("start_desktop_auth_login"),
        ipc::sync_command<&take_desktop_auth_login_result>("take_desktop_auth_login_result"),
        ipc::sync_command<&cancel_desktop_auth_login>("cancel_desktop_auth_login"),
    };
}

}  // namespace tallowbox
