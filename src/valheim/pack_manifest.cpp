/*
 * Turns pack manifests, plugin records and configuration conflicts into JSON, and reads manifests
 * back from disk. Reading follows the json_record descriptions, which map keys to members.
 * Manifests are written by write_manifest_members instead, shared by the pretty file text, the
 * compact text and the form that goes into a caller's writer. A new manifest field therefore has
 * to be added both to the record description and to that function, or it is read and then lost on
 * the next write.
 */
#include "valheim/pack_manifest.h"

#include "core/files/read_limited.h"
#include "ipc/json/json.h"
#include "valheim/profile_id.h"

namespace tallowbox::valheim {

constexpr auto json_record(json::Is<PackMod>) {
    return json::record<PackMod>("PackMod", json::UnknownKeys::Ignore, json::field("id", &PackMod::id),
                                 json::field("name", &PackMod::name),
                                 json::field("folderName", &PackMod::folder_name));
}

// The field order matters as well as the keys, because the array form goes by position: a field
// put in the middle would shift those after it, and the two optional lists have to stay last.
// Unknown keys are accepted, but the struct has no place for them, so a manifest read and written
// again loses them.
constexpr auto json_record(json::Is<PackManifest>) {
    return json::record<PackManifest>(
        "PackManifest", json::UnknownKeys::Ignore, json::field("schemaVersion", &PackManifest::schema_version),
        json::field("id", &PackManifest::id), json::field("name", &PackManifest::name),
        json::field("version", &PackManifest::version), json::field("gameId", &PackManifest::game_id),
        json::field("runtimeId", &PackManifest::runtime_id), json::field("sourceKind", &PackManifest::source_kind),
        json::field("mods", &PackManifest::mods), json::field("configFiles", &PackManifest::config_files),
        // The array form may end before the two optional lists.
        json::field("compatibleGameVersions", &PackManifest::compatible_game_versions, json::default_when_missing),
        json::field("compatibleSteamBuildIds", &PackManifest::compatible_steam_build_ids, json::default_when_missing));
}

constexpr auto json_record(json::Is<PackConfigConflict>) {
    return json::record<PackConfigConflict>("PackConfigConflict", json::UnknownKeys::Ignore,
                                            json::field("fileName", &PackConfigConflict::file_name),
                                            json::field("kind", &PackConfigConflict::kind),
                                            json::field("message", &PackConfigConflict::message));
}

namespace {

template <class T>
void member(json::Writer& writer, std::string_view key, const T& value) {
    writer.key(key);
    json::write(writer, value);
}

// Both the file and the answers leave an absent optional list out instead of writing null.
void write_manifest_members(json::Writer& writer, const PackManifest& manifest) {
    writer.begin_object();
    member(writer, "schemaVersion", manifest.schema_version);
    member(writer, "id", manifest.id);
    member(writer, "name", manifest.name);
    member(writer, "version", manifest.version);
    member(writer, "gameId", manifest.game_id);
    member(writer, "runtimeId", manifest.runtime_id);
    member(writer, "sourceKind", manifest.source_kind);
    member(writer, "mods", manifest.mods);
    member(writer, "configFiles", manifest.config_files);
    // Presence is tested, not emptiness: a list that is there but holds nothing is still written,
    // so it stays distinct from an absent one.
    if (manifest.compatible_game_versions) {
        member(writer, "compatibleGameVersions", *manifest.compatible_game_versions);
    }
    if (manifest.compatible_steam_build_ids) {
        member(writer, "compatibleSteamBuildIds", *manifest.compatible_steam_build_ids);
    }
    writer.end_object();
}

}  // namespace

// A file that cannot be read, a missing one included, gives PACK_READ; text that was read but does
// not parse into the record gives PACK_FORMAT. The underlying cause is not passed on in either
// case.
Result<PackManifest> read_pack_manifest(const std::filesystem::path& file) {
    auto text = read_file(file);
    if (!text) return command_error("PACK_READ", "Tallowbox cannot read a pack manifest.");
    auto manifest = json::read_text<PackManifest>(*text);
    if (!manifest) return command_error("PACK_FORMAT", "A local pack manifest is not valid Tallowbox JSON.");
    return std::move(manifest).value();
}

// The id is checked before it becomes part of a path: joined unchecked, an absolute path would
// replace the library folder and ".." would step out of it. A refused id gives the same error as
// an unreadable file.
Result<PackManifest> read_library_pack_manifest(const std::filesystem::path& library, std::string_view pack_id) {
    if (!is_folder_name_id(pack_id)) return command_error("PACK_READ", "Tallowbox cannot read a pack manifest.");
    return read_pack_manifest(library / pack_id / kPackManifestFileName);
}

std::string manifest_file_text(const PackManifest& manifest) {
    json::Writer writer(json::Layout::Pretty);
    write_manifest_members(writer, manifest);
    return writer.take();
}

// Adds the manifest as one object to a writer the caller owns, so it can sit inside a larger
// answer.
void write_pack_manifest(json::Writer& writer, const PackManifest& manifest) {
    write_manifest_members(writer, manifest);
}

void write_pack_conflicts(json::Writer& writer, const std::vector<PackConfigConflict>& conflicts) {
    json::write(writer, conflicts);
}

std::string to_compact_json(const PackManifest& manifest) {
    json::Writer writer;
    write_manifest_members(writer, manifest);
    return writer.take();
}

// The record description is enough here and for conflicts, as neither has an optional member to
// leave out.
std::string to_compact_json(const PackMod& mod) { return json::write_compact(mod); }

std::string to_compact_json(const PackConfigConflict& conflict) { return json::write_compact(conflict); }

}  // namespace tallowbox::valheim
