/*
 * Keeps the last Play record as one JSON file in the backups folder. Reading tells three outcomes
 * apart: a record, no record, and a file that can't be read; writing makes the folder first, then
 * replaces the file.
 */
#include "kenshi/play/last_applied.h"

#include "core/files/atomic_write.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "json/json.h"
#include "kenshi/data_folder_hint.h"

namespace tallowbox::kenshi {

// Play's own switch writes to this path as well, with the same pretty JSON, so the name and format
// must stay the same for both.
std::filesystem::path last_applied_file(const std::filesystem::path& backups_dir) {
    return backups_dir / "last-applied.json";
}

Result<std::optional<LastAppliedProfile>> read_last_applied_record(const std::filesystem::path& backups_dir) {
    auto file = last_applied_file(backups_dir);
    // Having no record is a success with an empty value, as before the first Play.
    if (!is_plain_file(file)) return std::optional<LastAppliedProfile>{};
    auto text = read_utf8_file(file);
    if (!text) {
        return command_error("STATE_READ",
                             "Tallowbox could not read the last Kenshi Play record. " + data_folder_hint(backups_dir));
    }
    auto record = json::read_text<LastAppliedProfile>(*text);
    // Text that doesn't parse counts as no record, so a damaged file doesn't fail the shared
    // install status.
    if (!record) return std::optional<LastAppliedProfile>{};
    return std::optional<LastAppliedProfile>{std::move(record).value()};
}

Result<void> write_last_applied_record(const std::filesystem::path& backups_dir, const LastAppliedProfile& record) {
    // The backups folder may not exist yet, and the record is written inside it.
    if (auto made = create_folders(backups_dir); !made) {
        return command_error("STATE_WRITE",
                             "Tallowbox could not create the Kenshi backup folder for the last Play record. " +
                                 data_folder_hint(backups_dir, made.error()));
    }
    // Replaced whole and synced: the record names the backup of the game's files, and one cut short
    // (a full disk) would read as no record at all.
    if (auto written = atomic_replace_by_step(last_applied_file(backups_dir), json::write_pretty(record)); !written) {
        return command_error("STATE_WRITE", "Tallowbox could not save the last Kenshi Play record. " +
                                                data_folder_hint(backups_dir, written.error().error));
    }
    return {};
}

}  // namespace tallowbox::kenshi
