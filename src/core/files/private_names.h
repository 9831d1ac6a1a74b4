#pragma once
// What this program keeps for itself in folders other programs fill too (a game's mods folder):
// temporaries, and a replace's new copy and the old folder it sets aside. All their names begin
// ".tallowbox-", so whoever lists such a folder for the player passes over them.

#include <filesystem>
#include <string_view>

#include "core/files/new_names.h"

namespace tallowbox {

inline constexpr std::string_view kPrivateNamePrefix = ".tallowbox-";
static_assert(kTemporaryNamePrefix.starts_with(kPrivateNamePrefix));

// Whether a folder entry's name is one this program gives what it keeps for itself.
inline bool is_private_name(std::string_view name) { return name.starts_with(kPrivateNamePrefix); }

// `path` cut before its first component of a private name: the folder the player knows a thing
// being made privately by (a package extracted in a private folder of the cache, by the cache).
// `path` itself when it has none.
inline std::filesystem::path before_private_names(const std::filesystem::path& path) {
    std::filesystem::path kept;
    for (const auto& part : path) {
        if (is_private_name(part.native())) return kept;
        kept /= part;
    }
    return kept;
}

}  // namespace tallowbox
