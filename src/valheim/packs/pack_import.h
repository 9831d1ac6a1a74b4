#pragma once
// Importing a folder that holds a BepInEx installation into the local pack library. The copy is
// built in a private folder of the library and takes the pack folder's place only when complete and
// on the disk, in one step where the file system can, so a failed or killed import never costs the
// previous copy of the pack nor leaves a second one, and an ok answer survives a power cut.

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

// At start-up: removes the staging folders (<id>.staging) of imports that a kill stopped, and
// mends a commit stopped between its two renames (<id>.previous: put back when the pack folder is
// missing, else removed). The private folders imports build in are swept with the others of the
// data folder.
void sweep_pack_library(const std::filesystem::path& library);

}  // namespace tallowbox::valheim
