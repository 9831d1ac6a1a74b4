#pragma once
// The two runtime components of a Valheim folder: the game itself and BepInEx. BepInEx normally
// runs from profile workspaces with Doorstop in the game folder switched off, so the judgement
// looks at the game folder's BepInEx, the ready profile runtimes and the Doorstop files together.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "discovery/inspection_records.h"

namespace tallowbox {

// True when the first "enabled" key of doorstop_config.ini has the value true (ASCII case ignored).
bool read_doorstop_enabled(const std::filesystem::path& folder);

// A profile workspace that holds the BepInEx preloader.
struct ProfileRuntime {
    std::filesystem::path bepinex_dir;
    std::optional<std::string> version;
};

// Ready runtimes of the profiles folder, sorted by their lower-cased BepInEx folder path.
std::vector<ProfileRuntime> collect_profile_runtimes(const std::filesystem::path& profiles_folder);

// File version of core/BepInEx.dll, else of core/BepInEx.Preloader.dll.
std::optional<std::string> find_bepinex_core_version(const std::filesystem::path& bepinex_folder);

// [base-valheim, bepinex] for a canonical installation folder.
std::vector<RuntimeComponent> build_valheim_runtime_components(const std::filesystem::path& folder,
                                                               ValidationState validation,
                                                               const std::filesystem::path& profiles_folder);

}  // namespace tallowbox
