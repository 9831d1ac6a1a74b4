#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/folder_id.h"
#include "core/files/leftover_temporaries.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "support/file_step_kills.h"
#include "support/kenshi_fixture.h"
#include "support/remounted_drive.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::contents_at;
using tallowbox::testing::killed_before_file_step;
using tallowbox::testing::names_in;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;
using Contents = std::map<std::string, std::string>;
using Drive = tallowbox::testing::RemountedDrive::Kind;

constexpr std::string_view kOrderBefore = "first.mod\n";
constexpr std::string_view kOrderAfter = "first.mod\nDark.mod\n";

// The player's Dark, listed nowhere yet, and the profile p1 whose order an install of Dark extends.
struct KilledTwice : tallowbox::testing::KenshiWorld {
    fs::path changes = kenshi_mod_changes_dir(backups);
    fs::path target = game / "mods" / "Dark";
    fs::path mods_cfg = profiles / "p1" / "mods.cfg";
    fs::path source = dir / "downloads" / "Dark";

    // The install's version of Dark: the player's own bytes again (a reinstall of the same version),
    // or other bytes.
    explicit KilledTwice(bool same_bytes) {
        write_file(target / "Dark.mod", "player's");
        write_file(target / "data" / "notes.txt", "the player's own notes");
        write_file(mods_cfg, std::string(kOrderBefore));
        if (same_bytes) {
            fs::create_directories(source.parent_path());
            fs::copy(target, source, fs::copy_options::recursive);
        } else {
            write_file(source / "Dark.mod", "new");
            write_file(source / "data" / "part", "the new version's part");
        }
    }

    void install() const { (void)install_kenshi_mod_folder(profiles, backups, "p1", game, source); }
    void settle() const { (void)finish_interrupted_mod_changes(changes); }

    // What a kill before the change's commit point left for its settling to put back: the record's
    // phase and what it names, and the names in the folders the change works in, each private name's
    // token put as "T" (it differs from run to run) and the temporary files of a write cut short left
    // out (the record's own, which a start sweeps). Empty when no record of a change under way past
    // its copies is left: before, the settling moves no name the player sees; after, it finishes the
    // change by the steps the change itself takes past its commit point, which the kills before those
    // steps walk.
    std::string left_to_put_back() const {
        const auto records = record_files(changes);
        if (records.size() != 1) return {};
        const auto journal = read_mods_change_journal(records.front());
        if (!journal || journal->phase != ModsChangePhase::kSwap) return {};
        std::string seen = std::to_string(journal->mods.size());
        for (const auto& folder : {game / "mods", profiles / "p1", backups / "p1"}) {
            seen += " |";
            for (auto name : names_in(folder)) {
                if (is_tallowbox_temporary(name)) continue;
                if (const auto at = name.find(journal->token); at != std::string::npos) {
                    name.replace(at, journal->token.size(), "T");
                }
                seen += " " + name;
            }
        }
        return seen;
    }

    std::optional<ModsChangePhase> phase() const {
        const auto records = record_files(changes);
        if (records.size() != 1) return std::nullopt;
        const auto journal = read_mods_change_journal(records.front());
        if (!journal) return std::nullopt;
        return journal->phase;
    }

    // Whether a kill left the change past its copies: its renames under way or done, or the change
    // ended.
    bool past_copies() const {
        const auto now = phase();
        return (now && *now != ModsChangePhase::kStage) || (!now && read_file_text(mods_cfg) == kOrderAfter);
    }

    std::vector<fs::path> stamp_folders() const {
        std::vector<fs::path> stamps;
        for (const auto& name : names_in(backups / "p1")) {
            if (name.starts_with("2026")) stamps.push_back(backups / "p1" / name);
        }
        return stamps;
    }
};

// How a settled change must have ended: undone, the player's own Dark (that very folder) under its
// name and the order as before, with no backup; or done, the new version under the name, the order
// naming it, and the player's Dark whole in the one backup. Nothing private is left in mods/, and no
// record.
void expect_whole_end(const KilledTwice& w, const Contents& players, const Contents& new_one,
                      const std::optional<FolderId>& players_dark, const std::string& what) {
    EXPECT_EQ(names_in(w.game / "mods"), std::vector<std::string>{"Dark"}) << what;
    EXPECT_TRUE(record_files(w.changes).empty()) << what;
    const auto order = read_file_text(w.mods_cfg);
    const auto stamps = w.stamp_folders();
    if (order == kOrderBefore) {
        EXPECT_EQ(folder_id(w.target), players_dark) << what << ": undone";
        EXPECT_EQ(contents_at(w.target), players) << what << ": undone";
        EXPECT_TRUE(stamps.empty()) << what << ": undone";
        return;
    }
    EXPECT_EQ(order, kOrderAfter) << what;
    EXPECT_EQ(contents_at(w.target), new_one) << what << ": done";
    ASSERT_EQ(stamps.size(), 1u) << what << ": done";
    EXPECT_EQ(contents_at(stamps.front() / "mods" / "Dark"), players) << what << ": done";
}

// The first file step of the install before which a kill leaves it past its copies, found by halving,
// since a kill before any later step does too. A kill before it leaves only copies and backups to
// remove, which the walks of single kills cover.
int first_step_past_copies(const KilledTwice& w, const tallowbox::testing::KeptFolder& start) {
    const auto past = [&](int step) {
        start.put_back();
        const bool killed = killed_before_file_step(w.dir.path(), step, [&] { w.install(); });
        return !killed || w.past_copies();
    };
    int low = 1;
    int high = 1;
    while (!past(high)) {
        low = high + 1;
        high *= 2;
    }
    while (low < high) {
        const int middle = (low + high) / 2;
        if (past(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// An install of Dark over the player's Dark, killed before each of its file steps in turn from its
// copies on to its commit point; where that leaves its settling something to put back that no kill
// before left, the next start's settling killed before each of its own file steps in turn; then a
// start that settles it. The drive, when given, is mounted again before each start, its files
// numbered anew. Each walk ends wholly undone or wholly done, the player's Dark never lost.
void walk_killed_twice(bool same_bytes, const std::optional<Drive>& kind) {
    std::optional<tallowbox::testing::RemountedDrive> drive;
    if (kind) drive.emplace(*kind);
    const auto mount_again = [&] {
        if (drive) drive->mount_again();
    };
    const std::string bytes = same_bytes ? "the same bytes" : "other bytes";
    KilledTwice w(same_bytes);
    const Contents players = contents_at(w.target);
    const Contents new_one = contents_at(w.source);
    const tallowbox::testing::KeptFolder start(w.dir.path());
    const auto scope = w.dir.path();
    std::string walked;
    int settles_killed = 0;
    for (int step = first_step_past_copies(w, start);; ++step) {
        const std::string what = bytes + ", the install killed before file step " + std::to_string(step);
        // Each run starts from the same files; the player's Dark is a new folder each time.
        const auto killed_install = [&] {
            start.put_back();
            const auto players_dark = folder_id(w.target);
            return std::pair{killed_before_file_step(scope, step, [&] { w.install(); }), players_dark};
        };
        auto [install_killed, players_dark] = killed_install();
        const auto left = w.left_to_put_back();
        if (left.empty() || left == walked) {
            mount_again();
            w.settle();
            expect_whole_end(w, players, new_one, players_dark, what);
            if (left.empty()) break;
            continue;
        }
        walked = left;
        for (int settle_step = 1;; ++settle_step) {
            const std::string twice = what + ", its settling before file step " + std::to_string(settle_step);
            if (settle_step > 1) {
                std::tie(install_killed, players_dark) = killed_install();
                ASSERT_TRUE(install_killed) << twice;
            }
            mount_again();
            const bool settle_killed = killed_before_file_step(scope, settle_step, [&] { w.settle(); });
            mount_again();
            w.settle();
            expect_whole_end(w, players, new_one, players_dark, twice);
            if (::testing::Test::HasFatalFailure() || !settle_killed) break;
            ++settles_killed;
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(settles_killed, 4) << bytes;
}

TEST(KenshiModsChangeKilledTwice, AReplaceOfTheSameOrOtherBytesEndsWhollyWithThePlayersDarkKept) {
    for (const bool same_bytes : {true, false}) walk_killed_twice(same_bytes, std::nullopt);
}

TEST(KenshiModsChangeKilledTwice, OnADriveThatNumbersItsFilesAnewAtEachMountTooEndsWhollyWithThePlayersDarkKept) {
    for (const bool same_bytes : {true, false}) walk_killed_twice(same_bytes, Drive::kRenumbering);
}

}  // namespace
}  // namespace tallowbox::kenshi
