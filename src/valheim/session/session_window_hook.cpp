/*
 * Holds one process-wide hook in an atomic, so it can be replaced while another thread starts a
 * task; no_window stands in for null, so the pointer is callable without a check.
 */
#include "valheim/session/session_window_hook.h"

#include <atomic>

namespace tallowbox::valheim {
namespace {

void no_window(ipc::AppHandle&, const std::string&) {}

std::atomic<SessionWindowHook>& installed_hook() {
    static std::atomic<SessionWindowHook> hook{&no_window};
    return hook;
}

}  // namespace

void set_session_window_hook(SessionWindowHook hook) { installed_hook().store(hook ? hook : &no_window); }

void start_session_window_task(ipc::AppHandle& app, std::string profile_name) {
    SessionWindowHook hook = installed_hook().load();
    // The task keeps the hook loaded above, even if another is installed before it runs. It owns
    // the name but only refers to app, which must outlive it.
    app.runtime.spawn([&app, hook, profile_name = std::move(profile_name)] { hook(app, profile_name); });
}

}  // namespace tallowbox::valheim
