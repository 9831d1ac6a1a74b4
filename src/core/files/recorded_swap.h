#pragma once
// One name a recorded change gives something new. The new thing is made whole under a private name
// beside it; what held the name before is set aside under a second private name until the change
// ends. Only the change makes its private names, so what they hold is its own; the name itself is
// everyone's, so the change's record names what it made by an identity nothing made later shares
// (core/files/entry_identity.h), and putting back or finishing takes out of the name only that:
// whatever took the name meanwhile keeps it, and so does a file of the change's rewritten since.
// Each step can be repeated from wherever a kill or a failure stopped the one before.

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/files/entry_identity.h"
#include "core/result.h"

namespace tallowbox {

struct RecordedSwap {
    enum class Form {
        kFolder,  // the old one steps aside by a rename, then the new one takes the free name
        // The old one keeps a second name made beforehand (a link, or a copy where the drive makes
        // no links), and the new one trades places with it where the file system can (else is renamed
        // over it), so the name is never empty.
        kFile,
    };
    Form form = Form::kFolder;
    std::filesystem::path target;
    std::filesystem::path fresh;            // the new one's private name, until it takes the target's
    std::optional<EntryIdentity> fresh_id;  // none while it is not recorded: nothing at the target is it
    std::filesystem::path kept;             // the old one's private name; empty: nothing held the name
    std::optional<EntryIdentity> kept_id;
    // Recorded by a version that named nothing by identity. A folder at the target is then never
    // taken for the new one; a file is, once the new one has left its private name, or always when
    // that name was not recorded either (only this program writes where those files live).
    bool by_name = false;
};

// What a file swap does where what it takes out of the name is not the file the change meant to
// replace (another program saved over it since it was kept, or removed it).
enum class SavedMeanwhile {
    // The swap fails with changed_meanwhile (core/files/changed_meanwhile.h); a put-back gives that
    // program's file its place back.
    kStop,
    // That program's file is what the change replaces: it takes the kept name in place of the one kept
    // (a put-back then gives it back), and a name it left free is taken.
    kKeep,
};

// How a name ended.
enum class SwapEnd {
    kAsBefore,   // it holds what it held before the change (nothing, if nothing did)
    kDone,       // it holds the new one, and the old one is gone
    kOther,      // it holds neither (something the change did not make, which stays, or nothing), and
                 // nothing of the old one is hidden
    kOldHidden,  // something the change did not make holds it, so the old one stays under its private name
};

// Sets the old one aside (a folder; a file's was kept beforehand) and gives the new one the name,
// the target's folder synced after. The first failure ends it, that sync's included; put_back_swap
// then undoes what went through. The put-backs and finishes sync the folder after the renames they
// make, and fail where that fails, to be tried again. A file takes out only the one recorded as
// kept (kept_id), or nothing where nothing was kept; where another program saved over it, or made
// one where there was none, `saved` says what follows. The new file takes the name in one step that
// shows what came out: an exchange where the file system can; elsewhere the old file steps aside by
// a rename (a kill then leaves the name free, which a put-back gives back to the kept file) and the new
// one takes the free name without replacing, by a link where the drive makes one (NTFS), so a save in
// that moment keeps the name. Only a drive that does neither (exFAT, FAT) leaves a moment, between a
// look at the free name and the rename into it, in which another program's save could be lost.
Result<void, std::error_code> swap_in(const RecordedSwap& swap, SavedMeanwhile saved = SavedMeanwhile::kStop);

// swap_in short of the sync of the target's folder, for a caller that makes many swaps into a few
// folders and syncs each of those once, before its commit point.
Result<void, std::error_code> swap_in_unsynced(const RecordedSwap& swap, SavedMeanwhile saved = SavedMeanwhile::kStop);

// Whether the new one holds the name in place of the one the change meant to take out, which makes
// the swap a commit point: a file that traded places with the target must have taken out the one
// recorded as kept, or the swap failed (changed_meanwhile) and is to be put back. An identity that
// cannot be examined fails it.
Result<bool, std::error_code> swap_stands(const RecordedSwap& swap);

// Undoes the change of the name from wherever it stopped: the new one is taken out of the name only
// when it is the one recorded, the old one gets its name back when the name is free (a file written
// there since wins), and the new one goes. A new one still under its private name never holds the name, nor does
// anything once an old folder has left its private name (to get its name back): a put-back taken up again after a kill
// never takes out the folder it brought back, whatever its bytes. Where the old one cannot get its
// name back, it stays under its private name. A folder that traded places with the new one in one
// step (a commit by exchange, which leaves the old one under the new one's private name) trades back.
// A record by name that finds its new folder has left its private name cannot tell it from one put
// there since, so it takes nothing out and both stay (kOldHidden). An identity that cannot be examined fails the
// put-back, to be tried again: nothing is removed on a guess.
Result<SwapEnd, std::error_code> put_back_swap(const RecordedSwap& swap);

// Ends the change of the name past its commit point: the old one goes. Where the new one does not
// hold the name, it takes it when it is free, and the change is put back instead when that cannot be:
// where something the change did not make holds the name, the old one then waits under its private
// name (kOldHidden), for the caller, which alone knows whether a copy of it is kept elsewhere. An old
// folder goes whole: one inside it that may not be written is made writable first (remove_own_tree).
Result<SwapEnd, std::error_code> finish_swap(const RecordedSwap& swap);

// finish_swap short of the old one's removal: where the new one holds the name (kDone) the old one
// stays under its private name, for a caller whose record must say that it goes before its first
// file does, since a folder half removed must never get the name back.
Result<SwapEnd, std::error_code> finish_swap_keeping_old(const RecordedSwap& swap);

}  // namespace tallowbox
