#pragma once
// Importing a folder that holds a BepInEx installation into the local pack library. The copy is
// built in a staging folder beside the pack folder and takes the pack folder's place only when
// complete, so a failed import never costs the previous copy of the pack.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

struct ValheimPackImportResult {
    PackManifest pack;
    std::string pack_path;
    bool created = false;  // no pack of this id existed before
    std::vector<PackConfigConflict> conflicts;
};

constexpr auto json_record(json::Is<ValheimPackImportResult>) {
    using R = ValheimPackImportResult;
    return json::record<R>("ValheimPackImportResult", json::UnknownKeys::Ignore, json::field("pack", &R::pack),
                           json::field("packPath", &R::pack_path), json::field("created", &R::created),
                           json::field("conflicts", &R::conflicts));
}

Result<ValheimPackImportResult> import_pack_folder(const std::filesystem::path& library, std::string_view source_path,
                                                   std::string_view name);

}  // namespace tallowbox::valheim
