#include "core/files/leftover_temporaries.h"

#include <algorithm>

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

std::size_t remove_named(std::span<const fs::path> folders, fs::file_time_type started,
                         bool (*is_ours)(std::string_view)) {
    std::size_t removed = 0;
    for (const auto& file : leftovers_in(folders, started, is_ours, LeftoverKind::kFile)) {
        std::error_code error;
        if (fs::remove(file, error)) ++removed;
    }
    return removed;
}

}  // namespace

std::vector<fs::path> leftovers_in(std::span<const fs::path> folders, fs::file_time_type started,
                                   bool (*is_ours)(std::string_view), LeftoverKind kind) {
    std::vector<fs::path> found;
    for (const auto& folder : folders) {
        auto entries = list_folder_entries(folder);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            if (!is_ours(entry.path().filename().native())) continue;
            std::error_code look;
            // A link is never one of ours, and what it points to is not ours to remove.
            if (entry.is_symlink(look)) continue;
            const bool of_kind = kind == LeftoverKind::kFolder ? entry.is_directory(look) : entry.is_regular_file(look);
            auto changed = entry.last_write_time(look);
            if (of_kind && !look && changed < started) found.push_back(entry.path());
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

}  // namespace tallowbox
