#pragma once
// Ending a replace of files together (core/files/replace_together.h) that a kill, or a failure that
// could not be put back, left with its journal: each target gets back its old file where it still
// holds the change's new one, where the target's folder is now. The journal names each folder by an
// identity nothing made later shares, so a game folder renamed since is found by it (at the path the
// journal names, or among the places a caller knows of), and what lies in a folder found nowhere
// waits, still named, never counted as done.

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "core/files/recorded_swap.h"
#include "core/files/replace_journal.h"

namespace tallowbox {

enum class ReplaceSettled {
    kNothing,  // no journal, or one that could not be read, which is dropped
    kSwept,    // it named only where to sweep: that is done, and it is gone
    kPutBack,  // its changes are put back, what it made is gone, its folders are swept, and it is gone
    kWaiting,  // what is left lies in folders not found; the journal names only that now
    kStuck,    // something found could not be put back or removed; the journal names what is left
};

// Carries out the journal from wherever it stopped: every target named in it that still holds the
// change's new file gets its old file again (is removed where there was none; a file written there
// since stays, and the old one goes), each in its folder where that is now: where the journal names
// it, else the first of `places` that is it. Once every target is back, each made folder it names
// goes where that very folder still stands; each folder found, once no target there is left to put
// back, is swept of our temporary files (core/files/new_names.h) last written before `started` (by
// default, when this program started). A folder a journal of an earlier form named by its path
// alone is found only there. A journal of a form that named its files by name only is carried out
// where it names its folders, its targets put back whatever they hold, as the version that wrote it
// did: by name, nothing tells what to wait for.
ReplaceSettled put_back_interrupted_replace(const std::filesystem::path& journal,
                                            std::span<const std::filesystem::path> places = {},
                                            std::optional<std::filesystem::file_time_type> started = std::nullopt);

// Whether the journal, when it stands and can be read, still names `folder` (told by its identity;
// by its path, in a journal of an earlier form) as one to put back in or sweep.
bool replace_journal_names_folder(const std::filesystem::path& journal, const std::filesystem::path& folder);

// Puts every change back from wherever it stopped, newest first, where the journal names it, as every
// recorded change does (core/files/recorded_change.h's put_back_swaps, an old one kept beside its
// name where another took it); whether all could be.
bool put_back_changes(const std::vector<RecordedSwap>& changes);

// Removes each made folder where that very folder stands at its recorded path, never one looked for
// elsewhere (where folders are told by their content, another of the same tree would pass for it);
// whatever else holds a name there stays. Whether all are gone, their folder synced.
bool remove_made_folders(const std::vector<MadeFolder>& made);

}  // namespace tallowbox
