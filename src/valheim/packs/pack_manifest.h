#pragma once
// The pack manifest "tallowbox-pack.json": read in either JSON form, written pretty with its
// nine keys, and the compact forms of the pack records in command answers.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

// Reads and parses one manifest file (no size limit): PACK_READ when it cannot be read,
// PACK_FORMAT when it is not a manifest.
Result<PackManifest> read_pack_manifest(const std::filesystem::path& file);

// The manifest of library pack `pack_id`; an id that cannot be a folder name names no pack.
Result<PackManifest> read_library_pack_manifest(const std::filesystem::path& library, std::string_view pack_id);

// The game builds a pack folder declares in a manifest of its own (packs handed around keep the
// one they were exported with). Only the two lists are taken; everything else is the import's.
struct PackBuildDeclaration {
    std::optional<std::vector<std::string>> game_versions;
    std::optional<std::vector<std::string>> steam_build_ids;
};

// Reads the declaration of the pack folder `source`: a whole manifest, or any object or array
// holding the two lists. A missing, oversized or malformed manifest declares nothing: the folder
// is still a pack.
PackBuildDeclaration read_pack_build_declaration(const std::filesystem::path& source);

// The file form: two-space indent, no final line break, the optional keys left out.
std::string manifest_file_text(const PackManifest& manifest);

}  // namespace tallowbox::valheim
