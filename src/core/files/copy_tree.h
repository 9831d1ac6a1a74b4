#pragma once
// Copying a folder tree, following links (unless told to keep them as links) under the rules of
// core/files/tree_copy_walk.h: a link back into a folder on the current path is passed over; one
// into the target, or to a folder or file already copied, fails the copy, so nothing is copied
// twice. Files are copied on a few threads while the walk goes on finding more.

#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "core/files/file_steps.h"
#include "core/result.h"

namespace tallowbox {

// The step at which a copy failed, for callers that report each step in their own words.
enum class TreeCopyStep {
    kCreateFolder,    // a target folder could not be made
    kList,            // a source folder could not be listed
    kRevisit,         // a source folder or file was met a second time, or a folder inside the target
    kCopyFile,        // a file could not be copied: failed_reading_source (core/files/file_copy.h) tells
                      // reading the source from writing the target
    kLinkOutside,     // a symbolic link leads outside the folder the copy is confined to
    kNotRegularFile,  // a named pipe, socket or device, which the copy refuses rather than read
};

struct TreeCopyFailure {
    TreeCopyStep step;
    std::error_code error;         // empty for kRevisit, kLinkOutside and kNotRegularFile
    std::filesystem::path entry;   // the source entry it failed on, where there is one
    bool leads_to_folder = false;  // kLinkOutside: the link leads to a folder
};

// What the copy does with a symbolic link met below the source (the source itself is always
// followed).
enum class TreeCopyLinks {
    kFollow,  // copies what it leads to, under the walk's rules
    kKeep,    // makes a link with the same target text, as `cp -a` does: never followed, so one
              // that leads nowhere or out of the tree is copied as it is, and nothing it leads to
              // is met by the walk; a name taken in the target fails the copy (kCopyFile)
};

// Whether the copy leaves out an entry (a folder with everything under it), asked at every depth.
using TreeCopySkip = std::function<bool(const ListedEntry& entry, bool folder)>;

// Copies the tree under `source` into `target` (created with its parents), replacing files of the
// same name and keeping files that only the target has. For a folder nobody sees until it is
// renamed into place whole (a staged copy): new files are written under their own names
// (copy_file_into_staged_folder), so a kill can leave one cut short there. The first failure in walk order is the
// one answered; a failed copy removes the files and folders it created (files it replaced stay
// replaced). With `confine`, a symbolic link met anywhere in the walk that leads outside that
// folder (or nowhere) fails the copy before anything is copied through it: what a folder
// picked by the player holds is copied, never a file or folder elsewhere on the machine. A named
// pipe, socket or device in the tree (or a link to one) that `skip` keeps fails the copy before
// anything opens it: reading a pipe would wait for a writer that never comes. `links` says what
// becomes of the links below the source; `confine` judges them either way. `skip` is asked about
// a kept link as about a file.
Result<void, TreeCopyFailure> copy_tree(const std::filesystem::path& source, const std::filesystem::path& target,
                                        const TreeCopySkip& skip = {}, const std::filesystem::path& confine = {},
                                        TreeCopyLinks links = TreeCopyLinks::kFollow);

// The folders and files below `source` that copy_tree(source, <a new folder>, skip, confine, links)
// would copy (kept links among them), in walk order, found without writing anything; or the first
// failure that copy would meet that reading the source can tell: a link out of `confine`, a pipe,
// socket or device, a folder or file met twice, a folder that cannot be listed, or a file that
// cannot be opened for reading (kCopyFile). A caller that must change nothing unless the whole
// copy can be made looks first.
Result<std::vector<std::filesystem::path>, TreeCopyFailure> preview_copy_tree(
    const std::filesystem::path& source, const TreeCopySkip& skip = {}, const std::filesystem::path& confine = {},
    TreeCopyLinks links = TreeCopyLinks::kFollow);

}  // namespace tallowbox
