#pragma once
// The records of the local pack library: a pack's manifest, its plugin folders and the
// configuration conflicts a pack install reports.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/codec.h"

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

constexpr auto json_record(json::Is<PackMod>) {
    return json::record<PackMod>("PackMod", json::UnknownKeys::Ignore, json::field("id", &PackMod::id),
                                 json::field("name", &PackMod::name), json::field("folderName", &PackMod::folder_name));
}

constexpr auto json_record(json::Is<PackConfigConflict>) {
    return json::record<PackConfigConflict>(
        "PackConfigConflict", json::UnknownKeys::Ignore, json::field("fileName", &PackConfigConflict::file_name),
        json::field("kind", &PackConfigConflict::kind), json::field("message", &PackConfigConflict::message));
}

}  // namespace tallowbox::valheim

// A manifest is read by its field table, but written with an absent optional list left out
// rather than written as null, in answers and in the file alike.
template <>
struct tallowbox::json::Codec<tallowbox::valheim::PackManifest> {
    static bool decode(DecodeContext& ctx, const Value& value, valheim::PackManifest& out);
    static void write(Writer& writer, const valheim::PackManifest& manifest);
};
