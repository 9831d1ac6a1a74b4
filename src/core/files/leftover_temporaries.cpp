#include "core/files/leftover_temporaries.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/new_names.h"

namespace tallowbox {

namespace fs = std::filesystem;

namespace {

// Taken when the program is loaded: a temporary file written before was left by an earlier run.
const fs::file_time_type kProgramStarted = fs::file_time_type::clock::now();

bool is_prefix_and_random(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kTemporaryNameRandomLength || !name.starts_with(prefix)) return false;
    return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::size_t remove_files(const std::vector<fs::path>& files) {
    std::size_t removed = 0;
    for (const auto& file : files) {
        std::error_code error;
        if (fs::remove(file, error)) ++removed;
    }
    return removed;
}

std::size_t remove_named(std::span<const fs::path> folders, fs::file_time_type started,
                         bool (*is_ours)(std::string_view)) {
    return remove_files(leftovers_in(folders, started, is_ours, LeftoverKind::kFile));
}

bool is_leftover(const fs::directory_entry& entry, fs::file_time_type started, bool (*is_ours)(std::string_view),
                 LeftoverKind kind) {
    if (!is_ours(entry.path().filename().native())) return false;
    std::error_code look;
    // A link is never one of ours, and what it points to is not ours to remove.
    if (entry.is_symlink(look)) return false;
    const bool of_kind = kind == LeftoverKind::kFolder ? entry.is_directory(look) : entry.is_regular_file(look);
    auto changed = entry.last_write_time(look);
    return of_kind && !look && changed < started;
}

// A folder of a walk below a tree's top, and whether it is below the top.
struct WalkedFolder {
    fs::path path;
    bool below_top;
};

// Lists one folder of the walk: its sub-folders (a link is never one) to walk next and, below the
// top, the files of ours a kill left. Read straight from the listing, so that the player's files,
// thousands in a large tree, cost no look-up and no path of their own.
void walk_folder(const WalkedFolder& folder, fs::file_time_type started, std::vector<WalkedFolder>& to_walk,
                 std::vector<fs::path>& found) {
    if (injected_fs_error(FsStep::kList, folder.path)) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.path.c_str()), &::closedir);
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The listing tells a folder (never a link) from anything else; some file systems leave
        // that to a look-up.
        if (entry->d_type == DT_DIR) {
            to_walk.push_back({folder.path / name, true});
            continue;
        }
        const bool ours = folder.below_top && is_tallowbox_temporary(name);
        if (!ours && entry->d_type != DT_UNKNOWN) continue;
        const fs::directory_entry found_entry(folder.path / name);
        std::error_code look;
        if (!found_entry.is_symlink(look) && found_entry.is_directory(look)) {
            to_walk.push_back({found_entry.path(), true});
        } else if (ours && is_leftover(found_entry, started, is_tallowbox_temporary, LeftoverKind::kFile)) {
            found.push_back(found_entry.path());
        }
    }
}

}  // namespace

std::vector<fs::path> leftovers_in(std::span<const fs::path> folders, fs::file_time_type started,
                                   bool (*is_ours)(std::string_view), LeftoverKind kind) {
    std::vector<fs::path> found;
    for (const auto& folder : folders) {
        auto entries = list_folder_entries(folder);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            if (is_leftover(entry, started, is_ours, kind)) found.push_back(entry.path());
        }
    }
    return found;
}

bool is_tallowbox_temporary(std::string_view name) { return is_prefix_and_random(name, kTemporaryNamePrefix); }

bool is_atomic_replace_temporary(std::string_view name) {
    return is_tallowbox_temporary(name) || is_prefix_and_random(name, ".tmp");
}

std::size_t remove_leftover_temporaries(std::span<const fs::path> folders, fs::file_time_type started) {
    return remove_named(folders, started, is_atomic_replace_temporary);
}

std::size_t remove_our_leftover_temporaries(std::span<const fs::path> folders) {
    return remove_our_leftover_temporaries(folders, kProgramStarted);
}

std::size_t remove_our_leftover_temporaries(std::span<const fs::path> folders, fs::file_time_type started) {
    return remove_named(folders, started, is_tallowbox_temporary);
}

std::size_t remove_our_leftover_temporaries_below(std::span<const fs::path> roots, fs::file_time_type started) {
    std::vector<fs::path> found;
    for (const auto& root : roots) {
        std::error_code look;
        if (!fs::is_directory(fs::symlink_status(root, look))) continue;
        std::vector<WalkedFolder> to_walk{{root, false}};
        while (!to_walk.empty()) {
            const auto folder = std::move(to_walk.back());
            to_walk.pop_back();
            walk_folder(folder, started, to_walk, found);
        }
    }
    return remove_files(found);
}

}  // namespace tallowbox
