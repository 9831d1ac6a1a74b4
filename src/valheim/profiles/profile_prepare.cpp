/*
 * Prepares a profile in a fixed order: it ends the wait for the cache, makes the workspace
 * folders, then installs the runtime.
 */
#include "valheim/profiles/profile_actions.h"

#include "core/display_path.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {

Result<std::string> prepare_valheim_profile(const std::filesystem::path& profiles_dir,
                                            const std::filesystem::path& bepinex_cache_dir,
                                            const std::string& profile_id, BepinexFetches* fetches) {
    // Whatever follows, the wait for the cache (if this preparation waited) is over.
    const auto waited_for = fetches ? fetches->end_wait(profile_id) : std::nullopt;
    auto workspace = ensure_profile_bepinex_dirs(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    // Handed over as a callable, so the cache is asked for a package only if the installation
    // calls it.
    auto cached_package = [&]() -> Result<std::filesystem::path> {
        // A failed outcome is taken too, which ends this preparation with that error instead of a
        // second fetch.
        if (waited_for) return *waited_for;
        auto fetched = fetch_bepinex_package(bepinex_cache_dir);
        // Told of failures as well as successes.
        if (fetches) fetches->ended(fetched);
        return fetched;
    };
    if (auto installed = install_bepinex_runtime(*workspace, cached_package); !installed) {
        return std::move(installed).error();
    }
    return display_path(*workspace);
}

}  // namespace tallowbox::valheim
