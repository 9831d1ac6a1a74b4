#pragma once
// A Windows program run the way Steam runs a game on Linux: with the Proton build that last ran
// the game, in the game's own prefix (<library>/steamapps/compatdata/<app id>). Proton notes in the
// prefix's "config_info" the folders of the build it ran with; its `proton` script sits above them
// and takes "run <program>" with the prefix in STEAM_COMPAT_DATA_PATH.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tallowbox {

struct ProtonRun {
    std::filesystem::path program;         // the build's `proton` script
    std::vector<std::string> arguments;    // "run" and the Windows program
    std::vector<std::string> environment;  // "NAME=value", added to the program's own
    bool operator==(const ProtonRun&) const = default;
};

enum class ProtonMissing {
    kNotInSteamLibrary,  // the game folder is not <library>/steamapps/common/<name>
    kNoPrefix,           // the game has not run under Proton yet
    kNoProton,           // the build the prefix names is gone
};

// How to start `windows_program` in the prefix of the game installed at `install`.
Result<ProtonRun, ProtonMissing> proton_run_in_game_prefix(const std::filesystem::path& install,
                                                           std::string_view app_id,
                                                           const std::filesystem::path& windows_program);

}  // namespace tallowbox
