/*
 * Routes each page call by name, after the permission check, to the shell's runner or the
 * dispatcher, and answers a refusal itself when neither takes it.
 */
#include "ipc/command_host.h"

namespace tallowbox::ipc {
namespace {

constexpr std::string_view kShellCommandPrefix = "plugin:";

}  // namespace

// `runtime_` is declared after `app_`, so it is not yet constructed when `app_` receives it:
// AppHandle's constructor may bind the reference but not use it.
CommandHost::CommandHost(const CommandTable& table, const Permissions& permissions, const platform::PathResolver& paths,
                         StorageParts storage, platform::WindowHost* windows)
    : permissions_(permissions),
      app_{paths, runtime_, windows ? *windows : no_windows_},
      dispatcher_(table, app_, std::move(storage)) {}

void CommandHost::call(const Caller& caller, std::string_view name, const std::function<Payload()>& read_payload,
                       Responder respond, const ShellCommandRunner& shell) {
    if (!permissions_.allows(name, caller)) {
        respond(refusal_answer(not_allowed_text(name)));
        return;
    }
    if (name.starts_with(kShellCommandPrefix)) {
        if (shell) {
            shell(name, std::move(respond));
        } else {
            respond(refusal_answer(not_found_text(name)));
        }
        return;
    }
    if (!dispatcher_.invoke(name, read_payload(), std::move(respond))) {
        // NOLINTNEXTLINE(bugprone-use-after-move): an unknown name leaves `respond` untouched
        respond(refusal_answer(not_found_text(name)));
    }
}

void CommandHost::call(const Caller& caller, std::string_view name, Payload payload, Responder respond) {
    // Moving out of the captured `payload` works because the other overload runs this reader at
    // most once, and before it returns.
    call(
        caller, name, [&payload] { return std::move(payload); }, std::move(respond));
}

}  // namespace tallowbox::ipc
