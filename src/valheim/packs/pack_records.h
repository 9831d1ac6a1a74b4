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

// A plugin as BepInEx names it: the arguments of the BepInPlugin attribute on one of its types.
struct PackPlugin {
    std::string guid;
    std::string name;
    std::string version;
    bool operator==(const PackPlugin&) const = default;
};

// A plugin folder of a pack or a profile, or an assembly lying loose beside the folders.
struct PackMod {
    std::string id;           // slug of the folder's name, or of the loose file's; distinct in a listing
    std::string name;         // the name its manifest.json or the folder's own name gives; a loose file's stem
    std::string folder_name;  // the folder's own name; empty for a loose file
    // The plugins its assemblies declare (none for a data folder or a library); absent when they
    // could not be read, or for packs described before plugins were read, which go by `name`.
    std::optional<std::vector<PackPlugin>> plugins;
    std::optional<std::string> file_name = std::nullopt;  // a loose file's own name; absent for a folder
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
    std::string file_name;  // relative to the config folder, "/" between folders
    std::string kind;       // "pack-update"
    std::string message;
    bool operator==(const PackConfigConflict&) const = default;
};

constexpr auto json_record(json::Is<PackPlugin>) {
    return json::record<PackPlugin>("PackPlugin", json::UnknownKeys::Ignore, json::field("guid", &PackPlugin::guid),
                                    json::field("name", &PackPlugin::name),
                                    json::field("version", &PackPlugin::version));
}

constexpr auto json_record(json::Is<PackConfigConflict>) {
    return json::record<PackConfigConflict>(
        "PackConfigConflict", json::UnknownKeys::Ignore, json::field("fileName", &PackConfigConflict::file_name),
        json::field("kind", &PackConfigConflict::kind), json::field("message", &PackConfigConflict::message));
}

}  // namespace tallowbox::valheim

// A mod is read by its field table (older readers skip the plugins and file name they do not
// know), and written without its file name and plugins when they are absent.
template <>
struct tallowbox::json::Codec<tallowbox::valheim::PackMod> {
    static bool decode(DecodeContext& ctx, const Value& value, valheim::PackMod& out);
    static void write(Writer& writer, const valheim::PackMod& mod);
};

// A manifest is read by its field table, but written with an absent optional list left out
// rather than written as null, in answers and in the file alike.
template <>
struct tallowbox::json::Codec<tallowbox::valheim::PackManifest> {
    static bool decode(DecodeContext& ctx, const Value& value, valheim::PackManifest& out);
    static void write(Writer& writer, const valheim::PackManifest& manifest);
};
