#include "kenshi/play/interrupted_plays.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/display_path.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/interrupted_replace.h"
#include "core/ids.h"
#include "core/logging.h"
#include "kenshi/game_layout.h"
#include "kenshi/kenshi_log.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr int kSetAsideAttempts = 16;

// Held while switches are ended or set aside: commands on different game folders may look for
// the same waiting switch at once.
std::mutex& switches_lock() {
    static std::mutex lock;
    return lock;
}

// The folders of each game folder a Play switches files in.
std::vector<fs::path> switched_folders_of(std::span<const fs::path> game_folders) {
    std::vector<fs::path> folders;
    for (const auto& game : game_folders) {
        for (auto folder : {plugin_list(game).parent_path(), live_mods_cfg(game).parent_path()}) {
            if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(std::move(folder));
        }
    }
    return folders;
}

// The journals set aside, leaving out the temporary files of their own writes.
std::vector<fs::path> waiting_switches(const fs::path& backups_dir) {
    std::vector<fs::path> journals;
    auto entries = list_folder(kenshi_waiting_play_switches_dir(backups_dir));
    if (!entries) return journals;
    for (const auto& entry : *entries) {
        if (!entry.name.starts_with(".") && is_plain_file(entry.path)) journals.push_back(entry.path);
    }
    return journals;
}

// Moves a journal whose game folder is found nowhere among the waiting ones, by one rename, so the
// next Play's own journal can take its name. Where it cannot be moved it stays, and a Play waits.
void set_aside(const fs::path& journal, const fs::path& backups_dir) {
    const auto waiting = kenshi_waiting_play_switches_dir(backups_dir);
    if (!create_folders(waiting)) return;
    for (int attempt = 0; attempt < kSetAsideAttempts; ++attempt) {
        auto moved = rename_without_replacing(journal, waiting / random_alphanumeric(6));
        if (moved) {
            // A journal a power cut brings back makes the next Play wait, as before the move.
            (void)sync_folder(waiting);
            (void)sync_folder(backups_dir);
            return;
        }
        if (moved.error() != std::errc::file_exists) return;
    }
}

}  // namespace

bool put_back_interrupted_play(const fs::path& backups_dir, std::span<const fs::path> game_folders,
                               std::optional<fs::file_time_type> started) {
    const std::lock_guard lock(switches_lock());
    const auto places = switched_folders_of(game_folders);
    const auto journal = kenshi_play_switch_journal(backups_dir);
    const auto own = put_back_interrupted_replace(journal, places, started);
    if (own == ReplaceSettled::kWaiting) {
        log::info(kKenshiLog,
                  "An interrupted Kenshi Play waits until its game folder is found again; the record of the last "
                  "Play is as it was.");
        set_aside(journal, backups_dir);
    }
    bool put_back = own == ReplaceSettled::kPutBack;
    for (const auto& waiting : waiting_switches(backups_dir)) {
        if (put_back_interrupted_replace(waiting, places, started) == ReplaceSettled::kPutBack) put_back = true;
    }
    return put_back;
}

void put_back_waiting_plays(const fs::path& backups_dir, const fs::path& installation) {
    const std::lock_guard lock(switches_lock());
    const fs::path games[] = {installation};
    const auto places = switched_folders_of(games);
    for (const auto& waiting : waiting_switches(backups_dir)) {
        if (put_back_interrupted_replace(waiting, places) == ReplaceSettled::kPutBack) {
            log::info(kKenshiLog, "Put back the game files of an interrupted Kenshi Play in " +
                                      display_path(installation) + ", where its game folder is now");
        }
    }
}

bool interrupted_play_names(const fs::path& backups_dir, const fs::path& folder) {
    const std::lock_guard lock(switches_lock());
    auto journals = waiting_switches(backups_dir);
    journals.push_back(kenshi_play_switch_journal(backups_dir));
    return std::ranges::any_of(journals,
                               [&](const fs::path& journal) { return replace_journal_names_folder(journal, folder); });
}

}  // namespace tallowbox::kenshi
