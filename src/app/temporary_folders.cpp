#include "app/temporary_folders.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "kenshi/mods/mod_swap.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// A folder, or each sub-folder of a folder joined with `below`.
struct TemporaryFolderRow {
    fs::path (*root)(const AppStorage&);
    bool each_sub_folder;
    std::string_view below;
};

constexpr std::array kRows = {
    // state-v1.json and auth-session-v1.json
    TemporaryFolderRow{[](const AppStorage& s) { return s.state.state_file.parent_path(); }, false, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.auth.auth_session_file.parent_path(); }, false, ""},
    // Kenshi snapshots
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.snapshots_dir; }, false, ""},
    // last-applied.json
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.backups_dir; }, false, ""},
    // each Play backup of the game's Plugins_x64.cfg and data/mods.cfg
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.backups_dir; }, true, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.backups_dir; }, true, "data"},
    // the records of Kenshi mod replaces under way
    TemporaryFolderRow{[](const AppStorage& s) { return kenshi::kenshi_mod_swaps_dir(s.kenshi.backups_dir); }, false,
                       ""},
    // catalog-v1.json; per version, the package, its installer and manifest-v1.json
    TemporaryFolderRow{[](const AppStorage& s) { return s.re_kenshi.cache_dir; }, false, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.re_kenshi.cache_dir; }, true, ""},
    // per version, the BepInEx package
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.bepinex_cache_dir; }, true, ""},
    // each Valheim workspace's plugin configuration files and their previous copies, its pack
    // baseline and its picture
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, "BepInEx/config"},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, "pack-baseline/config"},
    // each Valheim workspace's runtime files a pack install replaced, and its preloader
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, "BepInEx/core"},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, "BepInEx/patchers"},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, ""},
    // each Kenshi profile's mods.cfg
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.profiles_dir; }, true, ""},
};

// Where folders are replaced whole, a level above each: a Valheim workspace's BepInEx folder
// (core, patchers, plugins) and each plugin folder; the stamp folder of each Kenshi mod backup.
constexpr std::array kReplacementRows = {
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.backups_dir; }, false, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, "BepInEx"},
};

std::vector<fs::path> folders_of(std::span<const TemporaryFolderRow> rows, const AppStorage& storage) {
    std::vector<fs::path> folders;
    auto add = [&](fs::path folder) {
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    };
    for (const auto& row : rows) {
        auto root = row.root(storage);
        if (!row.each_sub_folder) {
            add(root / row.below);
            continue;
        }
        std::error_code error;
        fs::directory_iterator it(root, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            // A link is not one of ours: what it leads to is not swept.
            std::error_code look;
            if (it->is_directory(look) && !it->is_symlink(look)) add(it->path() / row.below);
        }
    }
    return folders;
}

}  // namespace

std::vector<fs::path> temporary_folders(const AppStorage& storage) { return folders_of(kRows, storage); }

std::vector<fs::path> replacement_folders(const AppStorage& storage) { return folders_of(kReplacementRows, storage); }

}  // namespace tallowbox
