#pragma once
// The journal of a replace of a few files together (core/files/replace_together.h): what it names
// and its form on disk, the forms earlier versions wrote included.

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/files/entry_identity.h"
#include "core/files/recorded_swap.h"
#include "core/result.h"

namespace tallowbox {

// A folder made for a change that only a change carried out keeps (its backup), named by its
// identity and by where it stands: a caller that gives it its final name records that name first, for
// it is taken away only where the journal names it.
struct MadeFolder {
    std::filesystem::path path;  // where it stood when recorded
    EntryIdentity id;
};

// A folder the change makes its temporary files in, beside the targets there.
struct JournalFolder {
    std::filesystem::path path;  // where it was when last recorded
    // Of the folder the path leads to, so it is found wherever it went (a game folder renamed). None
    // where a journal of an earlier form named it, by its path alone.
    std::optional<EntryIdentity> id;
};

struct ReplaceJournal {
    std::vector<JournalFolder> folders;
    std::vector<MadeFolder> made;
    // Each change's target lies in one of `folders`, its new and kept files beside it.
    std::vector<RecordedSwap> changes;
    // Whether it is of a form that named its changes by name only (RecordedSwap::by_name): no other
    // form can say what it names, so it is carried out as it stands and never written again.
    bool by_name = false;
};

// Written whole (atomically, in a folder that exists).
Result<void, std::error_code> write_replace_journal(const std::filesystem::path& file, const ReplaceJournal& journal);

// None when it cannot be read or is not a journal of any form.
std::optional<ReplaceJournal> read_replace_journal(const std::filesystem::path& file);

// The journal gone, and its folder synced.
void remove_replace_journal(const std::filesystem::path& file);

}  // namespace tallowbox
