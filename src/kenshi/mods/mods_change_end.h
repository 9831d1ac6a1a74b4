#pragma once
// Ending a recorded change of a mods folder (kenshi/mods/mods_change_journal.h) from wherever a kill
// or a failure stopped it: undone before its commit point, finished after it, each name by the one
// rule of core/files/recorded_swap.h, so only what the record names moves. A change that failed in
// this run, one a kill left, and a replace recorded by an earlier version all end here.

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/recorded_swap.h"
#include "core/result.h"
#include "kenshi/mods/mods_change_journal.h"

namespace tallowbox::kenshi {

struct ChangeEnd {
    // How each mod's name ended, in the record's order.
    std::vector<Result<SwapEnd, std::error_code>> mods;
    // The record is still needed: something stays under a private name (the player's folder that
    // cannot get its name back, the profile's old file, a copy that could not be removed), or the
    // backup of a replace that did not happen could not be removed.
    bool keep_record = false;
    // What did not end as the change's direction asks, one clause each, for the log and the answer.
    std::vector<std::string> notes;
};

// Writes the change's record as `journal` says.
using RecordChange = std::function<Result<void, std::error_code>(const ModsChangeJournal& journal)>;

// Undoes the change (phase kStage or kSwap) or finishes it (kDone), its mods in the mods folder at
// `here`, which the caller found by its identity, with the folder's readers waiting. The undo puts
// the mod folders back first, then the profile's file, and removes a backup only once the folder it
// holds is back under its name, then the profile's backups folder when the change made it and it is
// left empty. Finishing hands each folder set aside whose new copy holds its name to
// `journal.leftovers`, and `record` writes that before the first of them loses a file, so a kill
// during a removal never brings a part of one back under the mod's name. The private names in
// `journal.leftovers` go, each whole, in the mods folder or at its waiting_place, a folder inside
// that may not be written made writable first; one that still cannot go stays named there, with a
// note that says why. Where a folder the change did not make holds a mod's name, the change's
// private folders for it wait at the waiting_place, out of the mods folder. What is still to end
// stays in `journal`, ready to be recorded again at `here`.
ChangeEnd end_mods_change(ModsChangeJournal& journal, const std::filesystem::path& here, const RecordChange& record);

// Hands over the mods of `journal` whose name the player has taken since with a folder of their own
// (neither the change's new copy nor the folder it replaced), while the folder it replaced waits set
// aside and the change's backup holds that folder whole (its stamp folder the one the record names by
// identity). Nothing is left to move for them: undone or finished, the name stays the player's, and
// the set-aside folder would otherwise wait for the name for good, where Kenshi, reading every folder
// of mods/, loads it too. Each is dropped from `journal` with its backup, so nothing ending the change
// discards the backup, now the copy of that folder, and the private names of its set-aside folder
// and new copy go to `journal.leftovers`, which end_mods_change removes: recorded before then, a kill
// during the removal never brings a part of one back under the mod's name. By identity the set-aside
// folder, and the new copy where it still stands, must be the ones the record names. A record by
// name cannot tell a folder under the name from its new copy, so undoing one it keeps that folder as
// the change's own, its new copy gone from its private name. Only looks; answers a clause for each,
// for the log.
std::vector<std::string> hand_over_taken_names(ModsChangeJournal& journal, const std::filesystem::path& here);

// Ends the profile's part alone, as end_mods_change does last: its file is in the data folder, so it
// is ended at once, whatever the mods folder does, and never waits for it. Adds to `ended`; what is
// still to end stays in `journal`.
void end_profile_part(ModsChangeJournal& journal, ChangeEnd& ended);

// The notes joined into one clause, for a message.
std::string joined_notes(const std::vector<std::string>& notes);

}  // namespace tallowbox::kenshi
