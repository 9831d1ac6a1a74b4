#include "ipc/command_host.h"

namespace tallowbox::ipc {

CommandHost::CommandHost(const CommandTable& table, const platform::PathResolver& paths, AppStorage& storage,
                         platform::WindowHost* windows)
    : app_{paths, runtime_, windows ? *windows : no_windows_}, dispatcher_(table, app_, storage) {}

void CommandHost::call(const Caller& caller, std::string_view name, Payload payload, Responder respond) {
    if (!command_allowed(name, caller)) {
        respond(refusal_answer(not_allowed_text(name)));
        return;
    }
    if (!dispatcher_.invoke(name, std::move(payload), std::move(respond))) {
        respond(refusal_answer(not_found_text(name)));
    }
}

}  // namespace tallowbox::ipc
