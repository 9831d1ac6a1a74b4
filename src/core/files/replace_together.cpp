#include "core/files/replace_together.h"

#include <deque>
#include <optional>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

fs::path parent_or_here(const fs::path& target) {
    auto folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The target's old file under a second, temporary name beside it: a link where the file system
// makes one, which takes no room for the content, else a copy.
Result<std::optional<fs::path>, std::error_code> keep_old(const fs::path& target) {
    std::error_code look;
    if (fs::symlink_status(target, look).type() == fs::file_type::not_found) return std::optional<fs::path>{};
    if (!is_plain_file(target)) return fail(std::make_error_code(std::errc::is_a_directory));
    if (auto linked = link_to_temporary_file(target, parent_or_here(target))) return std::optional<fs::path>{*linked};
    auto copied = copy_to_temporary_file(target, parent_or_here(target));
    if (!copied) return fail(copied.error());
    return std::optional<fs::path>{*copied};
}

struct Held {
    fs::path target;
    std::optional<fs::path> kept;  // none: there was no file before
};

// Puts the old files back, newest change first; whether all went back.
bool put_back(const std::vector<Held>& committed) {
    bool all = true;
    for (auto held = committed.rbegin(); held != committed.rend(); ++held) {
        bool back = held->kept ? rename_path(*held->kept, held->target).ok() : remove_file(held->target).ok();
        if (back) {
            sync_folder(parent_or_here(held->target));
        } else {
            all = false;
        }
    }
    return all;
}

}  // namespace

Result<void, ReplaceTogetherFailure> replace_files_together(const std::vector<FileChange>& changes) {
    std::vector<PreparedReplacement> prepared;
    prepared.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto made = prepare_replacement(changes[i].target, changes[i].bytes);
        if (!made) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kPrepare, made.error().error});
        prepared.push_back(std::move(made).value());
    }
    std::vector<Held> held;
    std::deque<TemporaryGuard> kept_guards;
    held.reserve(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        auto kept = keep_old(changes[i].target);
        if (!kept) return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kKeep, kept.error()});
        if (*kept) kept_guards.emplace_back(**kept);
        held.push_back({changes[i].target, *kept});
    }
    std::vector<Held> committed;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (auto renamed = commit_replacement(std::move(prepared[i])); !renamed) {
            const bool restored = put_back(committed);
            if (!restored) {
                // What could not go back stays under its kept name, the only copy of the old file.
                for (auto& guard : kept_guards) guard.keep();
            }
            return fail(ReplaceTogetherFailure{i, ReplaceTogetherStep::kCommit, renamed.error().error, restored});
        }
        committed.push_back(held[i]);
    }
    return {};
}

}  // namespace tallowbox
