#include "core/files/leftover_temporaries.h"

#include <algorithm>
#include <utility>

#include "core/files/file_steps.h"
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

// A folder the listing says is one, not a link to one: the type comes with the listing, so a
// walk of a large tree looks up nothing else.
bool is_real_folder(const fs::directory_entry& entry) {
    std::error_code look;
    return !entry.is_symlink(look) && entry.is_directory(look);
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
        // Each folder is listed once: its sub-folders are walked next, its files judged as they come.
        std::vector<fs::path> to_walk{root};
        while (!to_walk.empty()) {
            const auto folder = std::move(to_walk.back());
            to_walk.pop_back();
            auto entries = list_folder_entries(folder);
            if (!entries) continue;
            for (const auto& entry : *entries) {
                if (is_real_folder(entry)) {
                    to_walk.push_back(entry.path());
                } else if (folder != root && is_leftover(entry, started, is_tallowbox_temporary, LeftoverKind::kFile)) {
                    found.push_back(entry.path());
                }
            }
        }
    }
    return remove_files(found);
}

}  // namespace tallowbox
