#include "state/state_file.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <future>

#include "core/command_error.h"
#include "core/files/atomic_write.h"
#include "core/files/file_holds.h"
#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "core/text/utf8.h"
#include "state/state_fast_validation.h"

namespace tallowbox {
namespace {

constexpr std::string_view kFileTooLarge = "State file exceeds the size limit; original data was preserved.";

CommandError state_lock_error() { return command_error("STATE_LOCK", "State is unavailable."); }

CommandError state_write_error(AtomicReplaceStep step) {
    switch (step) {
        case AtomicReplaceStep::kCreate:
            return command_error("STATE_WRITE", "Cannot create temporary state file.");
        case AtomicReplaceStep::kWrite:
            return command_error("STATE_WRITE", "Cannot write application state.");
        case AtomicReplaceStep::kCommit:
            break;
    }
    return command_error("STATE_WRITE", "Cannot commit application state. Previous data was preserved.");
}

// Metadata with links followed: the size, or nothing when the file does not exist.
Result<std::optional<std::uint64_t>> state_file_size(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) return std::optional<std::uint64_t>(static_cast<std::uint64_t>(info.st_size));
    if (classify_fs_error({errno, std::generic_category()}) == FsErrorKind::kNotFound) {
        return std::optional<std::uint64_t>();
    }
    return command_error("STATE_READ", "Cannot access application state.");
}

// The bytes of the file, size-checked; nothing when it does not exist.
Result<std::optional<std::string>> read_state_bytes(const std::filesystem::path& file) {
    auto size = state_file_size(file);
    if (!size) return std::move(size).error();
    if (!*size) return std::optional<std::string>();
    if (**size > kStateSizeLimit) return command_error("STATE_SIZE", kFileTooLarge);

    // The limit holds again while reading, in case the file grew since its size was taken.
    auto text = read_limited(file, kStateSizeLimit);
    if (!text) {
        if (text.error().too_large) return command_error("STATE_SIZE", kFileTooLarge);
        return command_error("STATE_READ", "Cannot read application state.");
    }
    return std::optional<std::string>(std::move(text).value());
}

Result<void> check_state_text(std::string_view text) {
    if (!is_valid_utf8(text)) return command_error("STATE_READ", "Cannot read application state.");
    if (auto verdict = state_verdict(text); !verdict) return command_error("STATE_FORMAT", verdict.error());
    return {};
}

}  // namespace

Result<std::optional<std::string>> read_state_file(const std::filesystem::path& file) {
    auto text = read_state_bytes(file);
    if (!text || !*text) return text;
    if (auto checked = check_state_text(**text); !checked) return std::move(checked).error();
    return text;
}

Result<std::optional<std::string>> load_state(AppStorage& storage) {
    auto state_loaded = storage.state_lock.lock();
    if (!state_loaded) return state_lock_error();

    auto text = read_state_file(storage.state_file);
    if (!text) return text;
    (*state_loaded)->loaded = true;
    (*state_loaded)->known_text = *text;
    log::info(log::kMain, "Application state loaded");
    return text;
}

Result<void> save_state(AppStorage& storage, std::string json) {
    auto state_loaded = storage.state_lock.lock();
    if (!state_loaded) return state_lock_error();
    auto& memory = **state_loaded;
    if (!memory.loaded) return command_error("STATE_NOT_LOADED", "Load existing state before saving.");

    // The lock is held from this check to the rename, so nothing replaces the file in between. The
    // checks depend on the bytes alone, so bytes this process loaded or saved need none again;
    // those are compared as the file is read, without a copy of it.
    if (!memory.known_text || !file_holds(storage.state_file, *memory.known_text)) {
        auto on_disk = read_state_bytes(storage.state_file);
        if (!on_disk) return std::move(on_disk).error();
        if (*on_disk && **on_disk != memory.known_text) {
            if (auto checked = check_state_text(**on_disk); !checked) return std::move(checked).error();
        }
    }

    if (json.size() > kStateSizeLimit) return command_error("STATE_SIZE", "State exceeds the size limit.");
    auto format_error = [](std::string_view message) { return command_error("STATE_FORMAT", message); };
    if (storage.state_file.parent_path().empty()) {
        if (auto verdict = state_verdict(json); !verdict) return format_error(verdict.error());
        return command_error("STATE_PATH", "Invalid application directory.");
    }

    // The new text is checked on a helper thread while this one writes and syncs the temporary
    // file; the rename waits for the verdict, and a refused text only costs the temporary file. On
    // a busy machine the helper may not have begun when the file is synced: whichever thread
    // claims the check first makes it, the other never touches the text.
    std::atomic<bool> claimed = false;
    auto check_unless_claimed = [&claimed, &json]() -> std::optional<StateVerdict> {
        if (claimed.exchange(true)) return std::nullopt;
        return state_verdict(json);
    };
    auto helper = std::async(std::launch::async, check_unless_claimed);
    auto prepared = prepare_replacement(storage.state_file, json);
    auto verdict = check_unless_claimed();
    if (!verdict) verdict = helper.get();
    if (!*verdict) return format_error(verdict->error());
    if (!prepared) return state_write_error(prepared.error().step);
    if (auto committed = commit_replacement(std::move(prepared).value()); !committed) {
        return state_write_error(committed.error().step);
    }
    memory.known_text = std::move(json);
    log::info(log::kMain, "Application state saved");
    return {};
}

}  // namespace tallowbox
