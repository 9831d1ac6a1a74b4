#pragma once
// The result of inspecting one Valheim folder, around the installation, mod, load-order and
// runtime records every game's inspection shares, with the plugin configuration files added.

#include <string>
#include <vector>

#include "discovery/inspection_records.h"

namespace tallowbox {

using ValheimInstallation = GameInstallation;  // game id "valheim"

// A file directly inside BepInEx/config.
struct PluginConfigFile {
    std::string name;
    std::string path;  // display path
    bool operator==(const PluginConfigFile&) const = default;
};

struct ValheimInstallationInspection {
    ValheimInstallation installation;
    std::vector<InstalledMod> mods;
    LoadOrderInspection load_order;
    std::vector<RuntimeComponent> runtime_components;  // base-valheim, then bepinex
    std::vector<PluginConfigFile> plugin_configs;
    std::vector<Diagnostic> warnings;
    bool operator==(const ValheimInstallationInspection&) const = default;
};

}  // namespace tallowbox
