#include "platform/services.h"

namespace tallowbox::platform {

Services& services() {
    static const ProcessEnv process_env;
    static const SystemClock system_clock;
    static const SystemRandom system_random;
    static const SteamMirrorRegistry steam_mirror_registry;
    static const GioOpener gio_opener;
    static Services current{&process_env, &system_clock, &system_random, &steam_mirror_registry, &gio_opener};
    return current;
}

const Clock& clock() { return *services().clock; }

}  // namespace tallowbox::platform
