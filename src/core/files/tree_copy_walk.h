#pragma once
// What one recursive copy that follows links keeps track of, so that it stays bounded and never
// feeds on its own output:
// - a link back to a folder on the current path (a loop) is passed over;
// - a folder the copy writes into (its own target, found by identity whatever path leads there)
//   or a source folder it has already copied through another path is refused: the copy fails;
// - so is a file met a second time through links: a hundred links to one large file would
//   otherwise write a hundred copies of it;
// - everything the copy created is listed, so a failed copy can take it back.

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "core/files/folder_id.h"
#include "core/result.h"

namespace tallowbox {

struct TreeCopyWalk {
    std::set<FolderId> open;    // source folders on the current path
    std::set<FolderId> copied;  // every source folder entered so far
    std::set<FolderId> target;  // every folder the copy writes into
    std::set<FolderId> files;   // every source file met so far
    // Folders and files that did not exist before, oldest first; a file in a folder made by the
    // copy goes with its folder.
    std::vector<std::filesystem::path> made;
};

enum class FolderVisit {
    kCopy,    // not met before: enter it (enter_source_folder), then leave it (leave_source_folder)
    kLoop,    // a link back to a folder on the current path: passed over
    kRefuse,  // part of the copy's own target, or already copied: the copy fails
};

FolderVisit classify_source_folder(const TreeCopyWalk& walk, const FolderId& folder);
void enter_source_folder(TreeCopyWalk& walk, const FolderId& folder);
void leave_source_folder(TreeCopyWalk& walk, const FolderId& folder);

// Notes a source file the copy is about to take; false when it was met before.
bool first_meeting_of_file(TreeCopyWalk& walk, const FolderId& file);

// Creates `folder` with its missing parents (an armed kCreateDir fault counts as the failure),
// listing the ones it made and counting the folder as part of the target. Answers whether the
// folder is new, and so held nothing before the copy.
Result<bool, std::error_code> make_target_folder(TreeCopyWalk& walk, const std::filesystem::path& folder);

// Before a file is copied to `file` in a folder that was there before: lists it when nothing is
// there yet, so that a copy that fails half-way is taken back too.
void note_target_file(TreeCopyWalk& walk, const std::filesystem::path& file);

// Removes what the copy made, newest first. Files it replaced stay replaced.
void take_back(const TreeCopyWalk& walk);

}  // namespace tallowbox
