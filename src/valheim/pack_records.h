#pragma once
// The records of the local pack library: a pack's manifest, its plugin folders and the
// configuration conflicts a pack install reports.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowbox::valheim {

inline constexpr const char* kPackManifestFileName = "tallowbox-pack.json";

struct PackMod {
    std::string id;           // slug of the folder name
    std::string name;         // the folder name after its last "-"
    std::string folder_name;  // the folder's own name
    bool operator==(const PackMod&) const = default;
};

struct PackManifest {
    std::uint32_t schema_version = 1;
    std::string id;
    std::string name;
    std::string version;
    std::string game_id;
    std::string runtime_id;
    std::string source_kind;
    std::vector<PackMod> mods;
    std::vector<std::string> config_files;
    std::optional<std::vector<std::string>> compatible_game_versions;
    std::optional<std::vector<std::string>> compatible_steam_build_ids;
    bool operator==(const PackManifest&) const = default;
};

struct PackConfigConflict {
    std::string file_name;
    std::string kind;  // "pack-update"
    std::string message;
    bool operator==(const PackConfigConflict&) const = default;
};

}  // namespace tallowbox::valheim
