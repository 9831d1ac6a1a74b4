#include "valheim/packs/pack_library.h"

#include "core/files/file_steps.h"
#include "core/text/text_order.h"
#include "valheim/packs/pack_manifest.h"

namespace tallowbox::valheim {

Result<std::vector<PackManifest>> list_valheim_packs(const std::filesystem::path& packs_dir) {
    std::vector<PackManifest> packs;
    const auto& library = packs_dir;
    if (!status_readable(library)) return packs;
    auto entries = list_folder(library);
    if (!entries) return command_error("PACK_READ", "Tallowbox cannot read the local pack library.");
    for (const auto& entry : *entries) {
        auto file = entry.path / kPackManifestFileName;
        if (!is_plain_file(file)) continue;
        if (auto manifest = read_pack_manifest(file)) packs.push_back(std::move(manifest).value());
    }
    sort_case_insensitive(packs, [](const PackManifest& pack) -> const std::string& { return pack.name; });
    return packs;
}

}  // namespace tallowbox::valheim
