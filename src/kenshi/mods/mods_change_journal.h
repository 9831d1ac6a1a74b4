#pragma once
// The record of one change to a game's shared mods folder (the mod folders of a single install or
// of a pack, and the profile's load order with them), kept in the data folder from before its first
// write until it has ended wholly, so that the next start, or the next command on that
// installation, ends one a kill stopped: undone before its commit point, finished after it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/folder_id.h"
#include "core/result.h"

namespace tallowbox::kenshi {

// Where the records of changes under way are kept, beside the backups of the folders they replace.
inline std::filesystem::path kenshi_mod_changes_dir(const std::filesystem::path& backups_dir) {
    return backups_dir / ".mod-changes";
}

enum class ModsChangePhase {
    kStage,  // backups and new copies are being made; nothing the player sees has changed
    kSwap,   // the renames are under way; undone if it stops here
    kDone,   // the commit point is passed; only private leftovers remain to remove
};

// The profile's mods.cfg as the change replaces it: the new file is written beside it under
// `new_name`, and the old one (when there was one) kept under `kept_name` until the change ends.
struct JournalProfileFile {
    std::filesystem::path path;
    bool had_file = false;
    std::string new_name;   // empty until the new file is written
    std::string kept_name;  // empty until the old file is kept, and when there was none
    bool settled = false;   // its part is already ended (a start that could not reach the mods folder)
};

struct JournalMod {
    std::string name;  // its folder name in the mods folder
    bool replaced = false;
    std::optional<std::filesystem::path> backup;  // the stamp folder of its backup, once made
};

struct ModsChangeJournal {
    ModsChangePhase phase = ModsChangePhase::kStage;
    std::string token;  // names the record and the change's private folders
    std::filesystem::path mods_folder;
    FolderId mods_folder_id{};
    std::optional<JournalProfileFile> profile;
    std::vector<JournalMod> mods;
};

// The change's private folders in the mods folder, for mod `index`: its new copy until it takes the
// mod's name, the player's folder it replaces until the change ends, and the new copy again once a
// roll-back has taken it out of the mod's name.
std::filesystem::path staging_folder(const ModsChangeJournal& journal, std::size_t index);
std::filesystem::path aside_folder(const ModsChangeJournal& journal, std::size_t index);
std::filesystem::path taken_out_folder(const ModsChangeJournal& journal, std::size_t index);

// The record files in a folder of records, leaving out the temporaries of their own writes.
std::vector<std::filesystem::path> record_files(const std::filesystem::path& folder);

// Written whole and synced (in its folder, which must exist).
Result<void, std::error_code> write_mods_change_journal(const std::filesystem::path& file,
                                                        const ModsChangeJournal& journal);

// None when the file cannot be read or is not such a record.
std::optional<ModsChangeJournal> read_mods_change_journal(const std::filesystem::path& file);

}  // namespace tallowbox::kenshi
