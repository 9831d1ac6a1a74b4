/*
 * Declares the shared table of platform interfaces and a scope guard that swaps entries in it and
 * puts the old table back when it ends.
 */
#pragma once
// The platform seams the program runs with. Real implementations by default; a test replaces
// any of them for its own duration with ScopedPlatform.

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/opener.h"
#include "platform/process_launcher.h"
#include "platform/process_list.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace tallowbox::platform {

// Plain pointers that own nothing: whatever is installed must outlive its stay in the table. In a
// replacement, null means "keep the current one".
struct Services {
    const Env* env = nullptr;
    const Clock* clock = nullptr;
    const Random* random = nullptr;
    const Registry* registry = nullptr;
    const SystemOpener* opener = nullptr;
    const ProcessLauncher* launcher = nullptr;
    const ProcessList* processes = nullptr;
};

Services& services();

class ScopedPlatform {
public:
    // The whole table is copied into saved_ before the first swap. The writes take no lock, so no
    // other thread may use services() meanwhile.
    explicit ScopedPlatform(Services replacement) : saved_(services()) {
        auto& current = services();
        if (replacement.env) current.env = replacement.env;
        if (replacement.clock) current.clock = replacement.clock;
        if (replacement.random) current.random = replacement.random;
        if (replacement.registry) current.registry = replacement.registry;
        if (replacement.opener) current.opener = replacement.opener;
        if (replacement.launcher) current.launcher = replacement.launcher;
        if (replacement.processes) current.processes = replacement.processes;
    }
    // Restores every pointer, swapped or not, so nested scopes must end in reverse order.
    ~ScopedPlatform() { services() = saved_; }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Services saved_;
};

}  // namespace tallowbox::platform
