#include "app/temporary_folders.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "kenshi/discovery/kenshi_discovery.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/mods_change_journal.h"
#include "state/state_file.h"
#include "state/state_validation.h"
#include "valheim/config/config_files.h"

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
    // the records of Kenshi mod changes under way (and of replaces, as the version before kept them)
    TemporaryFolderRow{[](const AppStorage& s) { return kenshi::kenshi_mod_changes_dir(s.kenshi.backups_dir); }, false,
                       ""},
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

// Where folders are replaced whole, a level above each: a Valheim workspace (by a pack install),
// its BepInEx folder (as the version before copied a runtime into it), the folders in that (core,
// patchers, plugins) and each plugin folder; the stamp folder of each Kenshi mod backup. A runtime's
// copy into a workspace stages it in the BepInEx folder, and a catalog or pack install into one in
// the workspace, each settled first where it left its record (valheim/profile_recorded_changes.h); so
// does a change of a Kenshi profile's load order in the profile's folder
// (kenshi/profiles/profile_order_change.h).
constexpr std::array kReplacementRows = {
    // and each backup being made, of the game's files at Play or of a replaced mod folder
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.backups_dir; }, false, ""},
    // and each catalog package being downloaded and extracted
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir.parent_path(); }, false, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, false, ""},
    // each pack being imported
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.packs_dir; }, false, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, ""},
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, "BepInEx"},
    // each change of a Kenshi profile's load order being made
    TemporaryFolderRow{[](const AppStorage& s) { return s.kenshi.profiles_dir; }, true, ""},
    // per version, a BepInEx package that earlier versions extracted beside its place (now it is
    // extracted a level up, which valheim::sweep_bepinex_cache sweeps)
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.bepinex_cache_dir; }, true, ""},
};

// Each Valheim workspace.
constexpr std::array kWorkspaceRow = {
    TemporaryFolderRow{[](const AppStorage& s) { return s.valheim.profiles_dir; }, true, ""},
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

// A folder itself, not a link to one.
bool is_real_folder(const fs::path& path) {
    std::error_code look;
    return fs::is_directory(fs::symlink_status(path, look));
}

// Where in a game folder Play and launches write through temporary files ("" is the game folder).
struct GameFolderRow {
    std::string_view game_id;
    std::string_view below;
};

constexpr std::array kGameFolderRows = {
    // Plugins_x64.cfg and data/mods.cfg
    GameFolderRow{"kenshi", ""},
    GameFolderRow{"kenshi", "data"},
    // the Doorstop files
    GameFolderRow{"valheim", ""},
};

// The game folders the stored state names: its installations and its chosen folders.
std::vector<std::pair<std::string, std::string>> stored_game_folders(const fs::path& state_file) {
    std::vector<std::pair<std::string, std::string>> folders;
    auto text = read_state_file(state_file);
    if (!text || !*text) return folders;
    auto document = validate_state_json(**text);
    if (!document) return folders;
    std::visit(
        [&](const auto& state) {
            for (const auto& installation : state.installations)
                folders.emplace_back(installation.game_id, installation.path);
            for (const auto& [game_id, folder] : state.settings.installation_overrides)
                folders.emplace_back(game_id, folder);
        },
        *document);
    return folders;
}

}  // namespace

std::vector<fs::path> game_temporary_folders(const AppStorage& storage, std::span<const fs::path> kenshi_games) {
    std::vector<fs::path> folders;
    auto games = stored_game_folders(storage.state.state_file);
    for (const auto& game : kenshi_games) games.emplace_back("kenshi", game.string());
    for (const auto& [game_id, folder] : games) {
        if (folder.empty()) continue;
        for (const auto& row : kGameFolderRows) {
            if (row.game_id != game_id) continue;
            auto path = fs::path(folder) / row.below;
            if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
        }
    }
    return folders;
}

std::vector<fs::path> kenshi_game_folders(const AppStorage& storage) {
    std::vector<fs::path> folders;
    auto add = [&](fs::path folder) {
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    };
    for (const auto& [game_id, folder] : stored_game_folders(storage.state.state_file)) {
        if (game_id == "kenshi") add(folder);
    }
    for (auto& candidate : gather_kenshi_candidates()) add(std::move(candidate.path));
    return folders;
}

std::vector<fs::path> configuration_trees(const AppStorage& storage) {
    std::vector<fs::path> trees;
    for (const auto& workspace : folders_of(kWorkspaceRow, storage)) {
        auto config = valheim::plugin_config_folder(workspace);
        // Neither the BepInEx folder nor its configuration folder may lead elsewhere.
        if (is_real_folder(config.parent_path()) && is_real_folder(config)) trees.push_back(std::move(config));
    }
    return trees;
}

std::vector<fs::path> temporary_folders(const AppStorage& storage) { return folders_of(kRows, storage); }

std::vector<fs::path> replacement_folders(const AppStorage& storage) { return folders_of(kReplacementRows, storage); }

}  // namespace tallowbox
