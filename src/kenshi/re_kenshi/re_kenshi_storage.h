#pragma once
// What the RE_Kenshi release commands keep between calls: the folder of the catalog and the
// downloaded packages.

#include <filesystem>

namespace tallowbox::kenshi {

// The RE_Kenshi releases' storage part (ipc/storage_parts.h).
struct ReKenshiStorage {
    std::filesystem::path cache_dir;
};

}  // namespace tallowbox::kenshi
