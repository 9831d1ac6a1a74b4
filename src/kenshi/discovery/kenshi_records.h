#pragma once
// The result of inspecting one Kenshi folder, and the stored form of it (a snapshot), around the
// installation, mod, load-order and runtime records every game's inspection shares.

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/inspection_records.h"

namespace tallowbox {

// The result of inspecting one Kenshi folder.
struct KenshiInstallationInspection {
    GameInstallation installation;
    std::vector<InstalledMod> mods;
    LoadOrderInspection load_order;
    std::vector<RuntimeComponent> runtime_components;
    std::vector<Diagnostic> warnings;  // what the user should see, gathered from the whole result
    bool operator==(const KenshiInstallationInspection&) const = default;
};

// A stored inspection of a Kenshi installation. Written pretty to the snapshot file.
struct KenshiSnapshot {
    std::uint32_t schema_version = 0;
    std::string id;
    std::string game_id;
    std::string captured_at;
    GameInstallation installation;
    std::vector<InstalledMod> mods;
    LoadOrderInspection load_order;
    std::vector<RuntimeComponent> runtime_components;
    std::vector<Diagnostic> warnings;
    bool operator==(const KenshiSnapshot&) const = default;
};

}  // namespace tallowbox
