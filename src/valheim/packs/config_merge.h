#pragma once
// The three-way merge of a pack's configuration files into a profile: the pack's new copy, the
// profile's copy and the baseline (the pack's copy as of the last install) decide per file
// whether the profile takes the pack's version. A small copy is read once, and compared and written
// from that read; a larger one is compared by digest and copied in blocks, so that no file above a
// bound is held whole (valheim/packs/config_copy.h). The merge writes only where nobody sees it
// until it takes its place: a new workspace, or the folders a change of the profile stages.

#include <filesystem>
#include <vector>

#include "core/files/swap_plan.h"
#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

inline constexpr const char* kPackUpdateConflictMessage =
    "This profile changed the file and the pack also changed it. Tallowbox kept the profile copy.";

// The folders written into exist before a merge: the merge creates only the sub-folders the pack's
// files need there.
struct ConfigMergeFolders {
    std::filesystem::path pack;      // the pack's config folder
    std::filesystem::path profile;   // the workspace's BepInEx/config
    std::filesystem::path baseline;  // the workspace's pack-baseline/config
    // Where the files that change are written, by the same relative paths, to take their places
    // later; empty: into `profile` and `baseline` themselves.
    std::filesystem::path profile_out;
    std::filesystem::path baseline_out;
};

struct MergedConfigFile {
    // When both sides changed the file differently, naming it by its relative path.
    std::optional<PackConfigConflict> conflict;
    // Where the merge writes apart: the profile's and the baseline's copies it replaces, each by its
    // identity when it held what the merge read, for the change to take out only that one.
    ReadFiles replaced;
};

// Merges one file by its path relative to the three folders, whose sub-folders for it are there
// already. Written apart, a copy it replaces is read again once it is named: one changed since the
// merge read it (an editor's save) is merged again from what it holds then, a few times at most
// before the merge gives up with CONFIG_CHANGED.
Result<MergedConfigFile> merge_config_file(const ConfigMergeFolders& folders, const std::filesystem::path& name);

// Merges every regular file under the pack's config folder, at any depth, in listing order (a
// sub-folder's files where the sub-folder is listed). A symbolic link that leads out of the pack's
// folder, or out of the profile's or the baseline's, refuses the merge before any file is written.
// Where it writes apart, `replaced` gets the live copies it replaces (MergedConfigFile).
Result<std::vector<PackConfigConflict>> merge_pack_configs(const ConfigMergeFolders& folders,
                                                           ReadFiles* replaced = nullptr);

}  // namespace tallowbox::valheim
