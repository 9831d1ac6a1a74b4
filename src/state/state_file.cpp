#include "state/state_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "core/command_error.h"
#include "core/files/atomic_write.h"
#include "core/files/disk_full.h"
#include "core/files/file_holds.h"
#include "core/files/fs_error.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "core/side_job.h"
#include "core/text/utf8.h"
#include "state/state_fast_validation.h"

namespace tallowbox {
namespace {

constexpr ErrorText kStateUnreadable{"STATE_READ", "Cannot read application state."};

constexpr std::string_view kFileTooLarge = "State file exceeds the size limit; original data was preserved.";

CommandError state_lock_error() { return command_error("STATE_LOCK", "State is unavailable."); }

CommandError state_write_error(const AtomicReplaceFailure& failure, const std::filesystem::path& state_file) {
    // Indexed by AtomicReplaceStep.
    static constexpr std::array<std::string_view, 3> kStepFailures = {
        "Cannot create temporary state file.", "Cannot write application state.",
        "Cannot commit application state. Previous data was preserved."};
    return write_failed({"STATE_WRITE", kStepFailures[static_cast<std::size_t>(failure.step)]}, failure.error,
                        state_file.parent_path());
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
        return command_error(kStateUnreadable);
    }
    return std::optional<std::string>(std::move(text).value());
}

Result<void> check_state_text(std::string_view text) {
    if (!is_valid_utf8(text)) return command_error(kStateUnreadable);
    if (auto verdict = state_verdict(text); !verdict) return command_error("STATE_FORMAT", verdict.error());
    return {};
}

// What a save must know before it replaces the file: the file now on disk passes the checks (the
// checks depend on the bytes alone, so bytes this process loaded or saved need none again; those
// are compared as the file is read, without a copy of it), and so does the new text.
Result<void> check_save(const std::filesystem::path& file, const StateMemory& memory, std::string_view json) {
    if (!memory.known_text || !file_holds(file, *memory.known_text)) {
        auto on_disk = read_state_bytes(file);
        if (!on_disk) return std::move(on_disk).error();
        if (*on_disk && **on_disk != memory.known_text) {
            if (auto checked = check_state_text(**on_disk); !checked) return checked;
        }
    }
    if (json.size() > kStateSizeLimit) return command_error("STATE_SIZE", "State exceeds the size limit.");
    if (auto verdict = state_verdict(json); !verdict) return command_error("STATE_FORMAT", verdict.error());
    if (file.parent_path().empty()) return command_error("STATE_PATH", "Invalid application directory.");
    return {};
}

}  // namespace

Result<std::optional<std::string>> read_state_file(const std::filesystem::path& file) {
    auto text = read_state_bytes(file);
    if (!text || !*text) return text;
    if (auto checked = check_state_text(**text); !checked) return std::move(checked).error();
    return text;
}

Result<std::optional<std::string>> load_state(StateStorage& storage) {
    auto state_loaded = storage.state_lock.lock();
    if (!state_loaded) return state_lock_error();

    auto text = read_state_file(storage.state_file);
    if (!text) return text;
    (*state_loaded)->loaded = true;
    (*state_loaded)->known_text = *text;
    log::info(log::kMain, "Application state loaded");
    return text;
}

Result<void> save_state(StateStorage& storage, std::string json) {
    auto state_loaded = storage.state_lock.lock();
    if (!state_loaded) return state_lock_error();
    const auto& memory = **state_loaded;
    if (!memory.loaded) return command_error("STATE_NOT_LOADED", "Load existing state before saving.");

    // A text too large or a file with no folder is refused without writing anything.
    if (json.size() > kStateSizeLimit || storage.state_file.parent_path().empty()) {
        return check_save(storage.state_file, memory, json);
    }
    // The checks run on the helper thread while this one writes and syncs the temporary file; the
    // rename waits for their verdict, and a refusal only costs the temporary file. The lock is held
    // from the checks to the rename, so nothing replaces the file in between.
    SideJob<Result<void>> checks([&] { return check_save(storage.state_file, memory, json); });
    auto prepared = prepare_replacement(storage.state_file, json);
    if (auto checked = checks.finish(); !checked) return checked;
    if (!prepared) return state_write_error(prepared.error(), storage.state_file);
    if (auto committed = commit_replacement(std::move(prepared).value()); !committed) {
        return state_write_error(committed.error(), storage.state_file);
    }
    (*state_loaded)->known_text = std::move(json);
    log::info(log::kMain, "Application state saved");
    return {};
}

}  // namespace tallowbox
