#pragma once
// Every folder of the data folder in which this program creates temporary files
// (core/files/new_names.h): atomic replacements, atomic copies, downloads and extractions write a
// temporary file there and rename it. A kill between the two leaves the temporary file behind;
// start-up sweeps exactly these folders (core/files/leftover_temporaries.h). A writer that makes
// temporary files anywhere else in the data folder adds its row to the table in
// temporary_folders.cpp; in a game folder, the step that writes there sweeps it first
// (remove_our_leftover_temporaries).

#include <filesystem>
#include <span>
#include <vector>

#include "app/app_storage.h"

namespace tallowbox {

// The folders that exist now, from the table; a "each sub-folder" row lists the sub-folders
// there are at the time of the call.
std::vector<std::filesystem::path> temporary_folders(const AppStorage& storage);

// The folders in which folders are replaced whole (core/files/replace_folder.h) or a catalog
// package is downloaded and extracted (valheim/catalog/catalog_install.h), where a kill leaves a
// private folder behind; listed the same way.
std::vector<std::filesystem::path> replacement_folders(const AppStorage& storage);

// Each Valheim workspace's plugin configuration folder, reached without a link below the
// profiles folder. A save or restore of a file in a sub-folder writes its temporary files beside
// it, at any depth: start-up sweeps below the top of each of these too, where plugins keep files
// of their own, so only names no other program gives.
std::vector<std::filesystem::path> configuration_trees(const AppStorage& storage);

// The folders of the games' installations that the stored state names, and of `kenshi_games` (where
// Kenshi's game folders are now: kenshi_game_folders), where Play and launches write through
// temporary files: a kill there leaves one, which start-up removes (only names of ours, older than
// the start), as the next step writing there would, also where the game folder was renamed since.
std::vector<std::filesystem::path> game_temporary_folders(const AppStorage& storage,
                                                          std::span<const std::filesystem::path> kenshi_games = {});

// Where Kenshi's game folders are now, as far as this program can tell: those the stored state
// names, and those Steam's libraries and GOG name (a game folder renamed since the state was saved).
// A change a kill stopped there is ended where its folders are found among these.
std::vector<std::filesystem::path> kenshi_game_folders(const AppStorage& storage);

}  // namespace tallowbox
