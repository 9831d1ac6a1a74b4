#pragma once
// A Play's switch of the game's files that a kill stopped (or a failure could not put back), ended
// where the game folder is now. Its journal (core/files/interrupted_replace.h) names the game folder,
// its data folder and the backups folder by identity, so a game folder renamed since (a Steam library
// moved, Steam's manifest updated) is found by it, among the game folders the caller knows of. The
// record of the last Play, in the backups folder, is put back at once; what lies in a game folder
// found nowhere waits, still named: the journal is then set aside among the waiting ones, so the next
// Play of any game folder has the journal's name, and every later start and every command on a game
// folder looks for it again.

#include <filesystem>
#include <optional>
#include <span>

namespace tallowbox::kenshi {

// Names the folders a Play makes its temporary files in, from before the first is made until they
// are gone, its backup from before it takes its stamp, and the game's files and the record it is
// switching, with their old files, from before the first of them changes until the last has; in the
// data folder, beside the record, under a name no profile's backups folder takes.
inline std::filesystem::path kenshi_play_switch_journal(const std::filesystem::path& backups_dir) {
    return backups_dir / ".play-switch";
}

// Where the journals of switches that wait for their game folder are set aside.
inline std::filesystem::path kenshi_waiting_play_switches_dir(const std::filesystem::path& backups_dir) {
    return backups_dir / ".play-switches";
}

// At start-up, and by a Play before its own switch (never beside another Play): the switch of a Play
// killed while switching the game's files is undone, the game folder and the record left as the Play
// before made them (but for a file written there since, which stays), and the temporary files it
// left, last written before `started` (by default, when this program started), are removed; each
// game folder where it is now: where the journal names it, else the one of `game_folders` that is it.
// What is found nowhere waits, and so does each switch set aside before, looked for again here.
// Whether any switch was put back.
bool put_back_interrupted_play(const std::filesystem::path& backups_dir,
                               std::span<const std::filesystem::path> game_folders,
                               std::optional<std::filesystem::file_time_type> started = std::nullopt);

// Before a command on the game folder `installation`: each switch set aside that waits for that
// folder is ended there. Never the switch of a Play under way.
void put_back_waiting_plays(const std::filesystem::path& backups_dir, const std::filesystem::path& installation);

// Whether a switch not ended yet still names `folder` (told by its identity) as one it has files to
// put back in, or temporary files to sweep from: until it is ended, nothing else sweeps there.
bool interrupted_play_names(const std::filesystem::path& backups_dir, const std::filesystem::path& folder);

}  // namespace tallowbox::kenshi
