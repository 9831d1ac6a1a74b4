#pragma once
// The record of one change to a game's shared mods folder (the mod folders of a single install or
// of a pack, the backups of the folders it replaces, and the profile's load order with them), kept
// in the data folder from before its first write until it has ended wholly, so that the next start,
// or the next command on that mods folder, ends one a kill stopped: undone before its commit point,
// finished after it (kenshi/mods/mods_change_end.h). It names what the change makes or sets aside by
// an identity nothing made later shares (core/files/recorded_swap.h), each before anything acts on it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/entry_identity.h"
#include "core/files/recorded_swap.h"
#include "core/result.h"

namespace tallowbox::kenshi {

// Where the records of changes under way are kept, beside the backups of the folders they replace.
inline std::filesystem::path kenshi_mod_changes_dir(const std::filesystem::path& backups_dir) {
    return backups_dir / ".mod-changes";
}

enum class ModsChangePhase {
    kStage,  // backups and new copies are being made; nothing the player sees has changed
    kSwap,   // the renames are under way; undone if it stops here
    kDone,   // the commit point is passed; only what was set aside remains to remove
};

struct ChangedMod {
    // Its names in the mods folder, relative to it: the mod's folder name, its new copy's and the
    // player's folder's private names, each carrying the token. The mods folder is found by its
    // identity when the change is ended, wherever it is then, or by these names and the identities
    // recorded with them (the new copy's, once complete, also told in a whole copy of it).
    RecordedSwap folder;
    // The backup of the folder it replaces: filled under a private name in the backups folder, then
    // given its stamp folder's name; named here before each.
    std::optional<RecordedSwap> backup;
};

struct ModsChangeJournal {
    ModsChangePhase phase = ModsChangePhase::kStage;
    std::string token;                    // names the record and the change's private folders
    std::filesystem::path mods_folder;    // where the mods folder was when last recorded
    EntryIdentity mods_folder_id{};       // of the folder its path leads to (a place where numbers do not last)
    std::optional<RecordedSwap> profile;  // the profile's mods.cfg, its new file renamed over it
    std::vector<ChangedMod> mods;
    std::optional<std::filesystem::path> made_folder;  // the profile's backups folder, when the change made it
    // Further private names in the mods folder, removed at the end: told by the token they carry.
    std::vector<std::string> leftovers;
};

// The change's private names in the mods folder for mod `index`: its new copy until it takes the
// mod's name (and again once a put-back has taken it out), and the player's folder it replaces until
// the change ends.
std::string staging_name(const std::string& token, std::size_t index);
std::string aside_name(const std::string& token, std::size_t index);

// Where the folder a change set aside, and its new copy, wait while a folder it did not make holds
// the mod's name: beside the mods folder, in the game folder (the one the mods folder is in, links
// resolved), under the same private names, where Kenshi, which loads every folder of mods/, does not
// load them.
std::filesystem::path waiting_place(const std::filesystem::path& mods_folder);

// A mod's names as paths in the mods folder `here`; its private folders where they wait, when they
// wait at the waiting_place.
RecordedSwap in_mods_folder(const RecordedSwap& names, const std::filesystem::path& here);

// The record files in a folder of records, leaving out the temporaries of their own writes.
std::vector<std::filesystem::path> record_files(const std::filesystem::path& folder);

// Written whole and synced (in its folder, which must exist).
Result<void, std::error_code> write_mods_change_journal(const std::filesystem::path& file,
                                                        const ModsChangeJournal& journal);

// None when the file cannot be read or is not such a record. A record of the version before, which
// named each by its device and inode alone, is read with those as its identities; one of the version
// before that, which named nothing by identity, into the same form by name (RecordedSwap::by_name),
// a backup it names taken for its own as the record names it.
std::optional<ModsChangeJournal> read_mods_change_journal(const std::filesystem::path& file);

}  // namespace tallowbox::kenshi
