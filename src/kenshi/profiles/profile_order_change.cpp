/*
 * Replaces a profile's mods.cfg through a recorded swap that expects the very file an earlier read
 * saw. A caller takes text and identity together from read_order_as_read, makes its new text, and
 * hands the identity to replace_profile_order. That function settles leftovers, stages the text in
 * a temporary folder beside the target and carries out the swap. Failures on the way become
 * command errors in the small helpers, which word them by cause. The two settle functions end what
 * earlier changes left, for one profile or for the folders found at start-up.
 */
#include "kenshi/profiles/profile_order_change.h"

#include <vector>

#include "core/display_path.h"
#include "core/files/changed_meanwhile.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/recorded_change.h"
#include "core/files/swap_plan.h"
#include "core/files/unsynced_change.h"
#include "kenshi/data_folder_hint.h"
#include "kenshi/kenshi_log.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUpdateFailed = "Tallowbox could not update this profile mods.cfg. ";
// Reads of a file another program keeps saving, before the change goes on with the last.
constexpr int kReadTries = 3;

CommandError profile_unreadable(const fs::path& mods_cfg, const std::error_code& error) {
    // This code speaks of the file's bytes, not of its folder, so the hint is asked for without
    // passing the error on.
    if (error == std::errc::illegal_byte_sequence) {
        return command_error("PROFILE_READ", "Tallowbox could not read this profile mods.cfg. " +
                                                 data_folder_hint(mods_cfg.parent_path()));
    }
    return command_error("PROFILE_READ", "Tallowbox could not read this profile mods.cfg. " +
                                             data_folder_cause(mods_cfg.parent_path(), error));
}

// What a file that is not a plain file (a folder of that name) reads as: no file.
std::optional<EntryIdentity> as_a_file(std::optional<EntryIdentity> id, const fs::path& mods_cfg) {
    return id && is_plain_file(mods_cfg) ? id : std::nullopt;
}

// The answer to a change of the file that failed, by its cause and whether it ended.
CommandError change_failed(const fs::path& mods_cfg, const RecordedChangeFailure& failure) {
    // Both parts are needed: the message promises the file was left as it was, which holds only
    // once the change has ended. A conflict that did not end goes on to the write failure below.
    if (is_changed_meanwhile(failure.error) && failure.ended) {
        return command_error("CONFIG_CHANGED", display_path(mods_cfg) +
                                                   " changed outside Tallowbox while Tallowbox was saving this "
                                                   "profile's load order, so Tallowbox left it as it was. Try again.");
    }
    auto error = profile_write_failed(kUpdateFailed, mods_cfg, failure.error);
    // An unsynced change is left out because the new file already stands there, so a sentence
    // about putting the old one back would be untrue.
    if (!failure.ended && !is_unsynced_change(failure.error)) {
        error.message += " Tallowbox could not put the file back as it was either; it does so when it next starts.";
    }
    return error;
}

}  // namespace

Result<void> create_profile_folder(const fs::path& mods_cfg) {
    const auto folder = mods_cfg.parent_path();
    // Asked before create_folders, since afterwards the folder stands in either case and a new one
    // could not be told from an old one.
    const bool is_new = !stands_at(folder);
    auto made = create_folders(folder);
    // A new folder's entry is kept in its parent, so it is the parent that gets synced.
    if (made && is_new) made = sync_folder(folder.parent_path());
    if (!made) {
        return command_error("PROFILE_WRITE", "Tallowbox could not create the Kenshi profile folder for mods.cfg. " +
                                                  data_folder_hint(folder, made.error()));
    }
    return {};
}

CommandError profile_write_failed(std::string_view failed, const fs::path& mods_cfg, const std::error_code& error) {
    const auto folder = mods_cfg.parent_path();
    // Here `failed` is dropped: it says the update did not happen, while the new file does stand.
    if (is_unsynced_change(error)) return command_error("PROFILE_WRITE", unsynced_change_text(folder, error));
    return command_error("PROFILE_WRITE", std::string(failed) + data_folder_hint(folder, error));
}

Result<OrderAsRead> read_order_as_read(const fs::path& mods_cfg) {
    OrderAsRead read;
    // Each round takes identity, text, identity. If a save lands between the two looks of round
    // one, they differ and round two reads afresh; it returns when its own two looks agree.
    for (int tries = 0; tries < kReadTries; ++tries) {
        auto before = entry_identity(mods_cfg);
        if (!before) return profile_unreadable(mods_cfg, before.error());
        read.id = as_a_file(*before, mods_cfg);
        if (!read.id) {
            // An earlier round may have filled the text before the file went away, and no identity
            // must go with empty text.
            read.text.clear();
            return read;
        }
        auto text = read_utf8_file(mods_cfg);
        if (!text) return profile_unreadable(mods_cfg, text.error());
        read.text = std::move(text).value();
        auto after = entry_identity(mods_cfg);
        if (!after) return profile_unreadable(mods_cfg, after.error());
        // `*after` is empty when the file vanished during the read; the next round, if one is
        // left, then looks again.
        if (*after && is_recorded_one(*read.id, **after)) return read;
    }
    // Saved anew at every read: the change goes on with the last text, and takes out nothing but the
    // file as it stood before that read, which is not there any more, so it changes nothing.
    return read;
}

Result<void> replace_profile_order(const fs::path& mods_cfg, const std::optional<EntryIdentity>& as_read,
                                   std::string_view text) {
    if (auto created = create_profile_folder(mods_cfg); !created) return created;
    // Runs before this change makes its own holder, so leftovers of an earlier change are dealt
    // with first.
    settle_profile_order_changes(mods_cfg);
    const auto folder = mods_cfg.parent_path();
    auto failed = [&](const std::error_code& error) { return profile_write_failed(kUpdateFailed, mods_cfg, error); };
    // Inside the profile's folder, so every rename stays on its file system.
    auto holder = create_temporary_folder(folder);
    if (!holder) return failed(holder.error());
    TemporaryGuard guard(*holder);
    const auto staged = *holder / mods_cfg.filename();
    auto file = open_for_writing(staged, WriteMode::kCreateNew);
    if (!file) return failed(file.error());
    auto written = file->write_all(text);
    // Each step runs only if the one before it succeeded, so the first error is the one reported.
    // The sync comes before the swap, so the name is not given to text that may not be on the
    // disk.
    if (written) written = file->sync();
    if (written) written = file->close();
    if (!written) return failed(written.error());

    std::vector<RecordedSwap> swaps;
    if (auto planned = plan_swap(swaps, staged, mods_cfg, *holder); !planned) return failed(planned.error());
    // Must come after plan_swap has filled the list and before the change is carried out. An empty
    // `as_read` means that nothing is expected under the name.
    expect_as_read(swaps, {{mods_cfg, as_read}});
    auto carried_out = carry_out_recorded_change(*holder, folder, swaps, kKenshiLog);
    if (!carried_out) {
        // A change that has not ended is settled later from its holder, so the guard must not
        // remove that folder.
        if (!carried_out.error().ended) guard.keep();
        return change_failed(mods_cfg, carried_out.error());
    }
    return {};
}

void settle_profile_order_changes(const fs::path& mods_cfg) {
    // No start time limits the holders here, unlike the start-up pass, which hands over `started`.
    const fs::path folders[] = {mods_cfg.parent_path()};
    (void)settle_recorded_changes(folders, std::nullopt, kKenshiLog);
}

std::size_t settle_interrupted_profile_orders(const fs::path& profiles_dir, fs::file_time_type started) {
    std::vector<fs::path> folders;
    auto entries = list_folder(profiles_dir);
    if (!entries) return 0;
    for (const auto& entry : *entries) {
        std::error_code look;
        // symlink_status does not follow links, so a linked folder is passed over, as is an entry
        // whose look fails.
        if (fs::symlink_status(entry.path, look).type() == fs::file_type::directory) folders.push_back(entry.path);
    }
    return settle_recorded_changes(folders, started, kKenshiLog);
}

}  // namespace tallowbox::kenshi
