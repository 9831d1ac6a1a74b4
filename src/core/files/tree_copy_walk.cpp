/*
 * Keeps the records of a tree copy: the source folders being walked, those met before, and what
 * the copy made on the target side. A source folder is classified before it is entered, and left
 * once its contents are done. What the copy makes is listed parents first, so that take_back can
 * undo it from the end.
 */
#include "core/files/tree_copy_walk.h"

#include <sys/stat.h>

#include "core/files/fs_error.h"

namespace tallowbox {

namespace fs = std::filesystem;

namespace {

// A dangling link counts as existing, and so does a path whose status cannot be read.
bool exists_here(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

}  // namespace

FolderVisit classify_source_folder(const TreeCopyWalk& walk, const FolderId& folder) {
    if (walk.target.contains(folder)) return FolderVisit::kRefuse;
    // An entered folder is in both open and copied, so open is asked first: otherwise a folder met
    // inside itself would be refused, not reported as a loop.
    if (walk.open.contains(folder)) return FolderVisit::kLoop;
    if (walk.copied.contains(folder)) return FolderVisit::kRefuse;
    return FolderVisit::kCopy;
}

void enter_source_folder(TreeCopyWalk& walk, const FolderId& folder) {
    walk.open.insert(folder);
    walk.copied.insert(folder);
}

bool first_meeting_of_file(TreeCopyWalk& walk, const FolderId& file) { return walk.files.insert(file).second; }

void leave_source_folder(TreeCopyWalk& walk, const FolderId& folder) { walk.open.erase(folder); }

Result<bool, std::error_code> make_target_folder(TreeCopyWalk& walk, const fs::path& folder) {
    if (auto injected = injected_fs_error(FsStep::kCreateDir, folder)) return fail(injected);
    // Inside a copy the parent is there already: one mkdir, without looking up the path first.
    if (::mkdir(folder.c_str(), 0777) == 0) {
        // Listed before its id is read, so a failure there still leaves it to take_back.
        walk.made.push_back(folder);
        auto id = folder_id(folder);
        if (!id) return fail(std::make_error_code(std::errc::not_a_directory));
        walk.target.insert(*id);
        return true;
    }
    // Collected deepest first: for a/b/c with only a there, this holds a/b/c, then a/b.
    std::vector<fs::path> missing;
    for (fs::path step = folder; !step.empty() && !exists_here(step); step = step.parent_path()) {
        missing.push_back(step);
        if (step == step.parent_path()) break;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    // Whatever got made is listed, also when a deeper step failed.
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (exists_here(*made)) walk.made.push_back(*made);
    }
    if (error) return fail(error);
    auto id = folder_id(folder);
    if (!id) return fail(std::make_error_code(std::errc::not_a_directory));
    walk.target.insert(*id);
    // Also the answer when the folder was just made along with its parents.
    return false;
}

void note_target_file(TreeCopyWalk& walk, const fs::path& file) {
    // Has to run before the file is written; one already there stays unlisted, so take_back does
    // not remove it.
    if (!exists_here(file)) walk.made.push_back(file);
}

void take_back(const TreeCopyWalk& walk) {
    for (auto made = walk.made.rbegin(); made != walk.made.rend(); ++made) {
        std::error_code ignored;
        // Takes a made folder with everything in it by then; an entry that cannot go does not stop
        // the rest.
        fs::remove_all(*made, ignored);
    }
}

}  // namespace tallowbox
