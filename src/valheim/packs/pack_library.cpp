#include "valheim/packs/pack_library.h"

#include <future>

#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "core/logging.h"
#include "core/text/folder_name_id.h"
#include "core/text/text_order.h"
#include "valheim/packs/pack_manifest.h"
#include "valheim/packs/pack_plugin_record.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {

Result<std::vector<PackManifest>> list_valheim_packs(const std::filesystem::path& packs_dir) {
    std::vector<PackManifest> packs;
    const auto& library = packs_dir;
    if (!status_readable(library)) return packs;
    auto entries = list_folder(library);
    if (!entries) return command_error("PACK_READ", "Tallowbox cannot read the local pack library.");
    for (const auto& entry : *entries) {
        // A copy under construction, or one an interrupted import left beside the pack: the pack
        // is listed once, from its own folder.
        if (is_tallowbox_temporary(entry.name) || entry.name.ends_with(".staging") ||
            entry.name.ends_with(".previous")) {
            continue;
        }
        auto file = entry.path / kPackManifestFileName;
        if (!is_plain_file(file)) continue;
        if (auto manifest = read_pack_manifest(file)) packs.push_back(std::move(manifest).value());
    }
    sort_case_insensitive(packs, [](const PackManifest& pack) -> const std::string& { return pack.name; });
    return packs;
}

Result<PackManifest> refresh_library_pack_manifest(const std::filesystem::path& packs_dir, std::string_view pack_id,
                                                   const std::function<Result<void>()>& meanwhile) {
    const auto pack = packs_dir / pack_id;
    // Only a pack's own folder is listed, and its record of plugin names written.
    const bool listed_afresh = is_folder_name_id(pack_id) && is_plain_file(pack / kPackManifestFileName);
    // The plugins are listed while the manifest is parsed and `meanwhile` runs: none needs the
    // others until the lists are compared.
    std::future<Result<std::vector<PackMod>>> listed;
    if (listed_afresh) listed = std::async(std::launch::async, [&] { return list_library_pack_plugins(pack); });
    auto manifest = read_library_pack_manifest(packs_dir, pack_id);
    Result<void> done;
    if (manifest && meanwhile) done = meanwhile();
    if (listed_afresh) {
        auto mods = listed.get();
        if (manifest && mods && *mods != manifest->mods) {
            manifest->mods = std::move(mods).value();
            // On the disk whole: a power cut must not leave the pack a manifest cut short.
            if (!write_file_replacing(pack / kPackManifestFileName, manifest_file_text(*manifest), true)) {
                log::warn(kValheimLog, "A pack manifest could not be refreshed; the pack keeps its plugin list.");
            }
        }
    }
    if (!manifest) return manifest;
    if (!done) return std::move(done).error();
    return manifest;
}

}  // namespace tallowbox::valheim
