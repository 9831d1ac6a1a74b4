#include "kenshi/mods/mod_swap.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/display_path.h"
#include "core/files/entry_identity.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/folder_id.h"
#include "core/files/private_names.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "kenshi/kenshi_log.h"
#include "kenshi/mods/mods_change_end.h"
#include "kenshi/mods/mods_change_journal.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// A record is its phase, a line feed and the target's path as the system names it: "copy" while the
// new copy was made as ".tallowbox-new-<token>" beside the target, "swap" once it was complete and
// the target was being set aside as ".tallowbox-old-<token>" for it.
constexpr std::string_view kSwapStagingPrefix = ".tallowbox-new-";
constexpr std::string_view kSwapAsidePrefix = ".tallowbox-old-";
static_assert(kSwapStagingPrefix.starts_with(kPrivateNamePrefix) && kSwapAsidePrefix.starts_with(kPrivateNamePrefix));
constexpr std::uint64_t kSwapRecordLimit = 64 * 1024;

// A record read into the form of a change's (kenshi/mods/mods_change_journal.h), of one mod named by
// name: a copy not complete is undone, a complete one finished where that takes no name from anyone.
struct SwapRecord {
    fs::path file;
    fs::path target;
    ModsChangeJournal change;
};

std::optional<SwapRecord> read_swap_record(const fs::path& file) {
    auto text = read_limited(file, kSwapRecordLimit);
    if (!text) return std::nullopt;
    auto line_end = text->find('\n');
    if (line_end == std::string::npos || line_end + 1 == text->size()) return std::nullopt;
    fs::path target = text->substr(line_end + 1);
    if (!target.is_absolute() || !target.has_parent_path() || !target.has_filename()) return std::nullopt;
    const auto phase = std::string_view(*text).substr(0, line_end);
    if (phase != "copy" && phase != "swap") return std::nullopt;
    const std::string token = file.filename().string();
    ModsChangeJournal change;
    change.phase = phase == "copy" ? ModsChangePhase::kStage : ModsChangePhase::kDone;
    change.token = token;
    change.mods_folder = target.parent_path();
    change.mods.push_back({{RecordedSwap::Form::kFolder, target.filename(), std::string(kSwapStagingPrefix) + token,
                            std::nullopt, std::string(kSwapAsidePrefix) + token, std::nullopt, true},
                           std::nullopt});
    return SwapRecord{file, std::move(target), std::move(change)};
}

void forget(const SwapRecord& record) {
    // A record a power cut brings back is settled again to the same end.
    (void)remove_file(record.file);
    (void)sync_folder(record.file.parent_path());
}

// The private folders of a swap still standing, in the mods folder or waiting beside it, for the log.
std::string left_over(const RecordedSwap& swap) {
    std::string names;
    for (const auto* folder : {&swap.fresh, &swap.kept}) {
        if (!stands_at(*folder)) continue;
        names += names.empty() ? "" : ", ";
        names += display_path(*folder);
    }
    return names.empty() ? "none" : names;
}

// Such a record cannot say that the folder it set aside goes. Before the first file of it does, a
// change's record in today's form (kenshi/mods/mods_change_journal.h) says so in its place, and the
// replace's record goes: a kill during the removal then never gives a part of it the name back, and
// the next command on that game or the next start removes the rest. `written`: that record, once it is.
RecordChange as_change_record(const SwapRecord& record, const fs::path& mods_folder, std::optional<fs::path>& written) {
    return [&record, mods_folder, &written](const ModsChangeJournal& going) -> Result<void, std::error_code> {
        // The folder it works in, named as a change names it: by where it is where numbers do not last,
        // never by its tree, which the removal that follows changes.
        const auto id = place_identity(mods_folder);
        if (!id) return fail(std::make_error_code(std::errc::no_such_file_or_directory));
        auto journal = going;
        journal.mods_folder = mods_folder.lexically_normal();
        journal.mods_folder_id = *id;
        const auto changes_dir = kenshi_mod_changes_dir(record.file.parent_path().parent_path());
        if (auto made = create_folders(changes_dir); !made) return made;
        const auto file = changes_dir / journal.token;
        if (stands_at(file)) return fail(std::make_error_code(std::errc::file_exists));
        if (auto recorded = write_mods_change_journal(file, journal); !recorded) return recorded;
        written = file;
        forget(record);
        return {};
    };
}

// Carries out what a record left by a kill asks, logging what came of it, and removes the record
// unless the old folder stays under its private name, which keeps it for the next try. A record
// whose mods folder is not there (a library on a drive not mounted yet) is kept for when it is; every
// other is settled now. Answers whether it was settled.
bool settle(SwapRecord& record) {
    const auto target = display_path(record.target);
    const auto mods_folder = record.target.parent_path();
    if (!is_folder(mods_folder)) {
        log::info(kKenshiLog, "An interrupted replace of the mod folder " + target +
                                  " waits until its mods folder is there again.");
        return false;
    }
    const bool finishing = record.change.phase == ModsChangePhase::kDone;
    const auto names = record.change.mods.front().folder;
    std::optional<fs::path> change_record;
    const auto ended = end_mods_change(record.change, mods_folder,
                                       as_change_record(record, mods_folder, change_record));
    // Where what is left stands now: a folder set aside waits out of the mods folder.
    const auto swap = in_mods_folder(names, mods_folder);
    const auto& end = ended.mods.front();
    if (end && *end == SwapEnd::kDone) {
        log::info(kKenshiLog,
                  "An interrupted replace of the mod folder " + target + " was finished: the new version is in place.");
    } else if (end && *end != SwapEnd::kOldHidden) {
        log::info(kKenshiLog,
                  "An interrupted replace of the mod folder " + target + " was undone: the folder is as it was.");
    } else {
        log::warn(kKenshiLog, "An interrupted replace of the mod folder " + target + " could not be " +
                                  (finishing ? "finished" : "undone") + " (" +
                                  (end ? "another folder holds its name" : end.error().message()) +
                                  "); left: " + left_over(swap) + ".");
    }
    if (ended.keep_record) return false;
    forget(record);
    if (change_record && remove_file(*change_record)) (void)sync_folder(change_record->parent_path());
    return true;
}

}  // namespace

std::size_t finish_interrupted_mod_swaps(const fs::path& swaps_dir) {
    std::size_t settled = 0;
    for (const auto& file : record_files(swaps_dir)) {
        auto record = read_swap_record(file);
        if (!record) {
            log::warn(kKenshiLog, "A mod replace record could not be read; it is dropped.");
            (void)remove_file(file);
            ++settled;
        } else if (settle(*record)) {
            ++settled;
        }
    }
    return settled;
}

std::size_t finish_interrupted_mod_swaps_in(const fs::path& swaps_dir, const fs::path& mods_folder) {
    const auto here = folder_id(mods_folder);
    if (!here) return 0;
    std::size_t settled = 0;
    for (const auto& file : record_files(swaps_dir)) {
        auto record = read_swap_record(file);
        if (!record || folder_id(record->target.parent_path()) != here) continue;
        if (settle(*record)) ++settled;
    }
    return settled;
}

}  // namespace tallowbox::kenshi
