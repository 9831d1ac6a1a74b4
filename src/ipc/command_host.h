#pragma once
// Everything below the window that serves the page's commands: the async runtime, the `app`
// handle and the dispatcher, owned together so they are torn down in a safe order. The shell and
// the test host each own one for the life of the process.

#include <string_view>

#include "core/storage.h"
#include "ipc/answer.h"
#include "ipc/app_handle.h"
#include "ipc/async_runtime.h"
#include "ipc/command_table.h"
#include "ipc/dispatcher.h"
#include "ipc/payload.h"
#include "ipc/permissions.h"
#include "platform/path_resolver.h"

namespace tallowbox::ipc {

class CommandHost {
public:
    // Without `windows` (the test host) no window exists and none can be opened.
    CommandHost(const CommandTable& table, const platform::PathResolver& paths, AppStorage& storage,
                platform::WindowHost* windows = nullptr);
    // Waits for every request in flight to be answered.
    ~CommandHost() = default;
    CommandHost(const CommandHost&) = delete;
    CommandHost& operator=(const CommandHost&) = delete;

    // One page call: the permission check, then the dispatcher. Refusals (not allowed, not found,
    // undecodable arguments) are answered through `respond` as plain text; no argument is looked
    // at before the permission check.
    void call(const Caller& caller, std::string_view name, Payload payload, Responder respond);

    Dispatcher& dispatcher() { return dispatcher_; }
    AppHandle& app() { return app_; }

private:
    // Declared so that destruction drains the dispatcher's workers first, then the runtime's
    // tasks (which may still use `app_`), and only then drops `app_`.
    platform::NoWindows no_windows_;
    AppHandle app_;
    AsyncRuntime runtime_;
    Dispatcher dispatcher_;
};

}  // namespace tallowbox::ipc
