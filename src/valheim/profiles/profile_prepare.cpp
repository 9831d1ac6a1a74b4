#include "valheim/profiles/profile_actions.h"

#include "core/display_path.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {

Result<std::string> prepare_valheim_profile(const std::filesystem::path& profiles_dir,
                                            const std::filesystem::path& bepinex_cache_dir,
                                            const std::string& profile_id) {
    auto workspace = ensure_profile_bepinex_dirs(profiles_dir, profile_id);
    if (!workspace) return std::move(workspace).error();
    if (auto installed = valheim::install_bepinex_runtime(*workspace, bepinex_cache_dir); !installed) {
        return std::move(installed).error();
    }
    return display_path(*workspace);
}

}  // namespace tallowbox::valheim
