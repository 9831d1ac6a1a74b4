#include "valheim/packs/pack_import.h"

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/files/tree_sync.h"
#include "core/files/unsynced_change.h"
#include "core/logging.h"
#include "valheim/valheim_log.h"
#include "core/text/text_order.h"
#include "core/text/unicode.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/packs/pack_tree.h"
#include "valheim/packs/pack_manifest.h"
#include "valheim/packs/pack_plugin_record.h"
#include "valheim/packs/pack_plugins.h"
#include "valheim/profiles/profile_files.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

constexpr ErrorText kInterruptedCopyStays{"PACK_WRITE", "Tallowbox cannot replace an interrupted pack copy."};

fs::path with_extension(const fs::path& folder, const char* extension) {
    auto named = folder;
    named += extension;
    return named;
}

// Where earlier versions built a pack, and where the previous copy waits while the new one moves
// in on a file system that cannot swap two folders in one step.
fs::path staging_folder(const fs::path& pack) { return with_extension(pack, ".staging"); }
fs::path previous_folder(const fs::path& pack) { return with_extension(pack, ".previous"); }

bool stands(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// An import that stopped while its previous copy was set aside left that copy at the side
// name: put it back when the pack has no folder, otherwise drop it.
bool recover_interrupted_commit(const fs::path& pack) {
    auto previous = previous_folder(pack);
    if (!stands(previous)) return true;
    return (status_readable(pack) ? remove_tree(previous) : rename_path(previous, pack)).ok();
}

Result<std::vector<std::string>> list_config_files(const fs::path& config) {
    std::vector<std::string> names;
    if (!status_readable(config)) return names;
    auto entries = list_folder(config);
    if (!entries) return command_error("PACK_READ", "Tallowbox cannot list pack configuration files.");
    for (auto& entry : *entries) {
        if (is_plain_file(entry.path)) names.push_back(std::move(entry.name));
    }
    sort_case_insensitive(names, [](const std::string& name) -> const std::string& { return name; });
    return names;
}

// Moves the complete copy into the pack folder's place once it is on the disk: the two trade places
// in one step where the file system can, so a kill at any moment leaves the old pack or the new one.
// Elsewhere the previous copy is set aside first and put back if the new one cannot move in, and a
// kill between the two renames is mended at start-up (sweep_pack_library). The library is synced
// once the copy has the pack's name, before the previous copy goes, so a power cut after the answer
// finds the new pack whole; until then the previous copy is kept whole, for the start-up sweep when
// that sync fails (`holder`: the private folder the copy was made in).
Result<void> commit_pack_copy(const fs::path& copy, const fs::path& pack, TemporaryGuard& holder) {
    static constexpr ErrorText kUncommitted{"PACK_WRITE",
                                            "Tallowbox cannot commit the imported pack. The previous copy was left in "
                                            "place."};
    const auto library = pack.parent_path();
    if (auto synced = sync_tree(copy); !synced) return write_failed(kUncommitted, synced.error(), library);
    // Once the new copy has the name, a failed sync is told as a change that stands.
    const auto library_synced = [&]() -> Result<void> {
        if (auto synced = sync_folder(library); !synced) {
            holder.keep();
            return write_failed(kUncommitted, unsynced_change(synced.error()), library);
        }
        return {};
    };
    const bool had_previous = status_readable(pack);
    if (!had_previous) {
        if (auto renamed = rename_without_replacing(copy, pack); !renamed) {
            return write_failed(kUncommitted, renamed.error(), library);
        }
        return library_synced();
    }
    auto swapped = exchange_paths(copy, pack);
    if (swapped) return library_synced();  // the old copy is now where the new one was made, and goes with it
    if (!exchange_unavailable(swapped.error())) return write_failed(kUncommitted, swapped.error(), library);
    auto previous = previous_folder(pack);
    if (auto renamed = rename_path(pack, previous); !renamed) {
        return write_failed({"PACK_WRITE", "Tallowbox cannot replace the previous pack copy."}, renamed.error(),
                            library);
    }
    if (auto renamed = rename_path(copy, pack); !renamed) {
        (void)rename_path(previous, pack);
        return write_failed(kUncommitted, renamed.error(), library);
    }
    // Kept until the new copy's name is on the disk, for the start-up sweep to take otherwise.
    if (auto synced = library_synced(); !synced) return synced;
    if (!remove_tree(previous)) {
        // The new copy is in place; start-up or the next import of this id drops the old one.
        log::warn(kValheimLog, "The previous pack copy could not be removed after an import.");
    }
    return {};
}

}  // namespace

void sweep_pack_library(const fs::path& library) {
    auto entries = list_folder(library);
    if (!entries) return;
    for (const auto& entry : *entries) {
        const std::string& name = entry.name;
        if (name.ends_with(".staging")) {
            (void)remove_tree(entry.path);
        } else if (name.ends_with(".previous")) {
            auto pack = entry.path;
            pack.replace_extension();
            if (!recover_interrupted_commit(pack)) log::warn(kValheimLog, "An interrupted pack import stays.");
        }
    }
}

Result<ValheimPackImportResult> import_pack_folder(const fs::path& library, std::string_view source_path,
                                                   std::string_view name) {
    auto source = valheim::resolve_bepinex_pack_source(source_path);
    if (!source) return std::move(source).error();
    auto id = slugify_pack_name(name);
    if (id.empty()) return command_error("INVALID_PACK", "Enter a pack name that contains letters or numbers.");
    if (auto made = create_folders(library); !made) {
        return write_failed({"PACK_WRITE", "Tallowbox cannot create the local pack library."}, made.error(), library);
    }

    auto pack = library / id;
    if (!recover_interrupted_commit(pack)) return command_error(kInterruptedCopyStays);
    bool created = !status_readable(pack);
    if (stands(staging_folder(pack)) && !remove_tree(staging_folder(pack))) {
        return command_error(kInterruptedCopyStays);
    }
    // Built under a private name in the library, which listing passes over and start-up sweeps
    // when a kill leaves it; whatever stops the import, the half-made copy goes with it.
    auto made = create_temporary_folder(library);
    if (!made) return write_failed({"PACK_WRITE", "Tallowbox cannot create pack folders."}, made.error(), library);
    TemporaryGuard staging_guard(*made);
    const fs::path staging = *made / id;

    auto bepinex = *source / "BepInEx";
    const std::pair<fs::path, fs::path> copies[] = {
        {bepinex / "core", staging / "runtime" / "BepInEx" / "core"},
        {bepinex / "patchers", staging / "runtime" / "BepInEx" / "patchers"},
        {bepinex / "plugins", staging / "plugins"},
        {bepinex / "config", staging / "config"},
    };
    for (const auto& [from, to] : copies) {
        // Only what the picked folder holds goes into the library.
        if (auto copied = replace_pack_folder(from, to, *source); !copied) return std::move(copied).error();
    }

    PackManifest manifest;
    manifest.schema_version = 1;
    manifest.id = id;
    manifest.name = std::string(trim_white_space(name));
    manifest.version = "local";
    manifest.game_id = "valheim";
    manifest.runtime_id = "bepinex";
    manifest.source_kind = "local-folder";
    auto declaration = read_pack_build_declaration(*source);
    manifest.compatible_game_versions = std::move(declaration.game_versions);
    manifest.compatible_steam_build_ids = std::move(declaration.steam_build_ids);
    // Nobody else writes the private copy, so what the listing reads of it holds until the pack
    // changes: recorded now, the first install reads no assembly.
    auto mods = list_library_pack_plugins(staging, RecentFiles::kRecorded);
    if (!mods) return std::move(mods).error();
    manifest.mods = std::move(mods).value();
    auto config_files = list_config_files(staging / "config");
    if (!config_files) return std::move(config_files).error();
    manifest.config_files = std::move(config_files).value();
    // Into the staging copy, which goes whole when anything fails: written in place.
    if (auto written = write_file_in_place(staging / kPackManifestFileName, manifest_file_text(manifest)); !written) {
        return write_failed(kConfigFileUnwritable, written.error(), library);
    }

    if (auto committed = commit_pack_copy(staging, pack, staging_guard); !committed) {
        return std::move(committed).error();
    }
    return ValheimPackImportResult{std::move(manifest), display_path(pack), created, {}};
}

}  // namespace tallowbox::valheim
