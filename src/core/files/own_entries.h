#pragma once
// How a change's own entries show which folder is the change's. A file or folder a change made, or
// set aside, under a private name in a folder it works in (a game, data or mods folder) is found there
// again wherever that folder went, and the folder with it: told by the identity its record took of
// it (core/files/entry_identity.h), a whole copy of it included where the record can tell one; or,
// where its private name carries the change's own id, by that name: no other program and no other
// change gives such a name, so a folder holding it is the change's, or a copy of it.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "core/files/entry_identity.h"

namespace tallowbox {

struct OwnEntry {
    std::filesystem::path name;       // its name in the folder
    std::optional<EntryIdentity> id;  // none where the record took none
};

enum class OwnEntriesFound {
    kNone,  // none of them is there
    // One stands there under a name that carries the change's id, or a whole copy of one: the folder
    // is the change's, or a copy of it (Steam moves a game to another library by a copy).
    kThisOrACopy,
    kThis,  // one is there, told by its identity: the folder is the change's
};

// How `folder` holds one of `own`. `change_id`: what the change's private names carry (empty for a
// change whose names carry nothing of it, whose entries are then told by identity alone).
OwnEntriesFound own_entries_in(const std::filesystem::path& folder, std::span<const OwnEntry> own,
                               std::string_view change_id = {});

// Whether `name` is a private name (core/files/private_names.h) that carries `change_id` as one of
// its parts between dashes.
bool carries_change_id(std::string_view name, std::string_view change_id);

}  // namespace tallowbox
