/*
 * Keeps the one table of platform implementations that code reaches through services(), with
 * clock() as a shortcut into it.
 */
#include "platform/services.h"

namespace tallowbox::platform {

Services& services() {
    static const ProcessEnv process_env;
    static const SystemClock system_clock;
    static const SystemRandom system_random;
    static const SteamMirrorRegistry steam_mirror_registry;
    static const GioOpener gio_opener;
    static const SpawnLauncher spawn_launcher;
    static const ProcProcessList proc_process_list;
    // Returned by reference and not const, so ScopedPlatform swaps pointers in place. The objects
    // above are built first and so destroyed after the table.
    static Services current{.env = &process_env,
                            .clock = &system_clock,
                            .random = &system_random,
                            .registry = &steam_mirror_registry,
                            .opener = &gio_opener,
                            .launcher = &spawn_launcher,
                            .processes = &proc_process_list};
    return current;
}

const Clock& clock() { return *services().clock; }

}  // namespace tallowbox::platform
