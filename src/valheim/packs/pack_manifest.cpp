/*
 * Converts pack manifests between JSON and PackManifest records, with separate paths for reading
 * and writing. Decoding fills a derived type through a field table, which takes an object or a
 * positional array, then moves the base part into the caller's record. Writing goes through
 * hand-written codecs that put out objects and leave unset optionals out. A field added to a
 * record therefore needs an entry in both its table and its write function, or a manifest read and
 * written back loses it.
 */
#include "valheim/packs/pack_manifest.h"

#include "core/files/read_limited.h"
#include "core/logging.h"
#include "valheim/valheim_log.h"
#include "json/json.h"
#include "core/text/folder_name_id.h"

namespace tallowbox::valheim {

namespace {

constexpr ErrorText kManifestUnreadable{"PACK_READ", "Tallowbox cannot read a pack manifest."};

// The fields as the table reads them; the manifest's own codec writes them.
struct ManifestFields : PackManifest {};

// The table hangs on a derived type because Codec<PackManifest> is written by hand below; its
// decode hands over to the codec this table gives ManifestFields.
constexpr auto json_record(json::Is<ManifestFields>) {
    using R = ManifestFields;
    using Texts = std::vector<std::string>;
    using OptionalTexts = std::optional<Texts>;
    // The order is the position in the array form: schemaVersion is element 0, configFiles 8 and
    // compatibleSteamBuildIds 10. A field inserted or moved would shift what existing arrays
    // decode into.
    return json::record<R>(
        "PackManifest", json::UnknownKeys::Ignore, json::Field<R, std::uint32_t>{"schemaVersion", &R::schema_version},
        json::Field<R, std::string>{"id", &R::id}, json::Field<R, std::string>{"name", &R::name},
        json::Field<R, std::string>{"version", &R::version}, json::Field<R, std::string>{"gameId", &R::game_id},
        json::Field<R, std::string>{"runtimeId", &R::runtime_id},
        json::Field<R, std::string>{"sourceKind", &R::source_kind},
        json::Field<R, std::vector<PackMod>>{"mods", &R::mods}, json::Field<R, Texts>{"configFiles", &R::config_files},
        // The array form may end before the two optional lists.
        json::Field<R, OptionalTexts>{"compatibleGameVersions", &R::compatible_game_versions, true},
        json::Field<R, OptionalTexts>{"compatibleSteamBuildIds", &R::compatible_steam_build_ids, true});
}

struct ModFields : PackMod {};

constexpr auto json_record(json::Is<ModFields>) {
    using R = ModFields;
    return json::record<R>("PackMod", json::UnknownKeys::Ignore, json::Field<R, std::string>{"id", &R::id},
                           json::Field<R, std::string>{"name", &R::name},
                           json::Field<R, std::string>{"folderName", &R::folder_name},
                           json::Field<R, std::optional<std::vector<PackPlugin>>>{"plugins", &R::plugins, true},
                           // Last, so that the array form keeps its places.
                           json::Field<R, std::optional<std::string>>{"fileName", &R::file_name, true});
}

template <class T>
void member(json::Writer& writer, std::string_view key, const T& value) {
    writer.key(key);
    json::write(writer, value);
}

// One mebibyte, for the manifest a pack folder brings along; read_pack_manifest does not apply it.
constexpr std::uint64_t kDeclarationLimit = 1024 * 1024;

}  // namespace

// Found by argument-dependent lookup, so outside the unnamed namespace.
constexpr auto json_record(json::Is<PackBuildDeclaration>) {
    using R = PackBuildDeclaration;
    return json::record<R>("PackManifest", json::UnknownKeys::Ignore,
                           json::field("compatibleGameVersions", &R::game_versions),
                           json::field("compatibleSteamBuildIds", &R::steam_build_ids));
}

Result<PackManifest> read_pack_manifest(const std::filesystem::path& file) {
    auto text = read_file(file);
    if (!text) return command_error(kManifestUnreadable);
    auto manifest = json::read_text<PackManifest>(*text);
    if (!manifest) return command_error("PACK_FORMAT", "A local pack manifest is not valid Tallowbox JSON.");
    return std::move(manifest).value();
}

Result<PackManifest> read_library_pack_manifest(const std::filesystem::path& library, std::string_view pack_id) {
    // Checked before the path is joined, since an absolute id would replace the library path in
    // operator/. The caller gets the same PACK_READ as for a file that cannot be read.
    if (!is_folder_name_id(pack_id)) return command_error(kManifestUnreadable);
    return read_pack_manifest(library / pack_id / kPackManifestFileName);
}

PackBuildDeclaration read_pack_build_declaration(const std::filesystem::path& source) {
    auto text = read_limited_regular(source / kPackManifestFileName, kDeclarationLimit);
    if (!text) return {};
    // The whole manifest is tried first because of the array form: there the two lists are
    // elements 9 and 10, while the declaration's own table expects them at 0 and 1.
    if (auto whole = json::read_text<PackManifest>(*text)) {
        return {std::move(whole->compatible_game_versions), std::move(whole->compatible_steam_build_ids)};
    }
    auto declaration = json::read_text<PackBuildDeclaration>(*text);
    if (!declaration) {
        log::warn(kValheimLog, "The pack folder's own manifest is not valid; its game builds are ignored.");
        return {};
    }
    return std::move(declaration).value();
}

std::string manifest_file_text(const PackManifest& manifest) {
    json::Writer writer(json::Layout::Pretty);
    json::write(writer, manifest);
    return writer.take();
}

}  // namespace tallowbox::valheim

namespace tallowbox::json {

bool Codec<valheim::PackManifest>::decode(DecodeContext& ctx, const Value& value, valheim::PackManifest& out) {
    valheim::ManifestFields fields;
    if (!Codec<valheim::ManifestFields>::decode(ctx, value, fields)) return false;
    // ManifestFields adds no members, so moving its base part takes everything. A failed decode
    // returns earlier and leaves `out` as it was.
    out = std::move(static_cast<valheim::PackManifest&>(fields));
    return true;
}

bool Codec<valheim::PackMod>::decode(DecodeContext& ctx, const Value& value, valheim::PackMod& out) {
    valheim::ModFields fields;
    if (!Codec<valheim::ModFields>::decode(ctx, value, fields)) return false;
    out = std::move(static_cast<valheim::PackMod&>(fields));
    return true;
}

// Puts fileName before plugins, the reverse of the table; objects are matched by key, so only the
// array form depends on the table's order.
void Codec<valheim::PackMod>::write(Writer& writer, const valheim::PackMod& mod) {
    using valheim::member;
    writer.begin_object();
    member(writer, "id", mod.id);
    member(writer, "name", mod.name);
    member(writer, "folderName", mod.folder_name);
    if (mod.file_name) member(writer, "fileName", *mod.file_name);
    // An empty list is still written: it says the assemblies declare no plugins, while an absent
    // key stands for plugins that could not be read. refresh_library_pack_manifest compares the
    // mods read back with a new listing, so merging the two would make equal lists differ.
    if (mod.plugins) member(writer, "plugins", *mod.plugins);
    writer.end_object();
}

void Codec<valheim::PackManifest>::write(Writer& writer, const valheim::PackManifest& manifest) {
    using valheim::member;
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
    // Tests whether the list is set, not whether it has entries: an empty list is written as [],
    // an unset one leaves no key.
    if (manifest.compatible_game_versions) member(writer, "compatibleGameVersions", *manifest.compatible_game_versions);
    if (manifest.compatible_steam_build_ids) {
        member(writer, "compatibleSteamBuildIds", *manifest.compatible_steam_build_ids);
    }
    writer.end_object();
}

}  // namespace tallowbox::json
