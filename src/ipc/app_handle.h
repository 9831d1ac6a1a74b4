#pragma once
// `app`: what a command body reaches of the running application besides its storage part. The shell
// (or the test host) builds it once at start-up; it outlives every request.

#include "ipc/async_runtime.h"
#include "platform/path_resolver.h"
#include "platform/window_host.h"

namespace tallowbox::ipc {

struct AppHandle {
    const platform::PathResolver& paths;  // the data and log folders
    AsyncRuntime& runtime;                // for work a body starts and does not wait for
    platform::WindowHost& windows;        // the application's windows, by label
};

}  // namespace tallowbox::ipc
