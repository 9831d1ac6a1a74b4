#pragma once
// Everything below the window that serves the page's commands: the async runtime, the `app`
// handle and the dispatcher, owned together so they are torn down in a safe order, and the one
// door every page call comes through. The shell and the test host each own one for the life of
// the process.

#include <functional>
#include <string_view>

#include "ipc/answer.h"
#include "ipc/app_handle.h"
#include "ipc/async_runtime.h"
#include "ipc/command_table.h"
#include "ipc/dispatcher.h"
#include "ipc/payload.h"
#include "ipc/permissions.h"
#include "ipc/storage_parts.h"
#include "platform/path_resolver.h"

namespace tallowbox::ipc {

// Carries out one of the shell's own commands ("plugin:<plugin>|<command>") for the window that
// called, answering through `respond`.
using ShellCommandRunner = std::function<void(std::string_view name, Responder respond)>;

class CommandHost {
public:
    // Without `windows` (the test host) no window exists and none can be opened.
    CommandHost(const CommandTable& table, const Permissions& permissions, const platform::PathResolver& paths,
                StorageParts storage, platform::WindowHost* windows = nullptr);
    // Waits for every request in flight to be answered.
    ~CommandHost() = default;
    CommandHost(const CommandHost&) = delete;
    CommandHost& operator=(const CommandHost&) = delete;

    // One page call: the permission check, then a shell command through `shell` (without one it is
    // not found) or the dispatcher. `read_payload` runs only for an allowed call to the dispatcher,
    // so nothing of the arguments is read before the check. Refusals (not allowed, not found,
    // undecodable arguments) are answered through `respond` as plain text.
    void call(const Caller& caller, std::string_view name, const std::function<Payload()>& read_payload,
              Responder respond, const ShellCommandRunner& shell = {});
    // The same, for arguments already read and a caller without shell commands.
    void call(const Caller& caller, std::string_view name, Payload payload, Responder respond);

    Dispatcher& dispatcher() { return dispatcher_; }
    AppHandle& app() { return app_; }

private:
    const Permissions& permissions_;
    // Declared so that destruction drains the dispatcher's workers first, then the runtime's
    // tasks (which may still use `app_`), and only then drops `app_`.
    platform::NoWindows no_windows_;
    AppHandle app_;
    AsyncRuntime runtime_;
    Dispatcher dispatcher_;
};

}  // namespace tallowbox::ipc
