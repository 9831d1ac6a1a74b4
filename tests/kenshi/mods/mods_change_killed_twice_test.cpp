#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/folder_id.h"
#include "core/files/leftover_temporaries.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/pack_apply.h"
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

struct KilledTwiceCase {
    std::vector<std::string> mods;  // one: an install; more: a pack of them
    bool same_bytes;                // the player's own bytes again (the same version again), or other bytes
    std::optional<Drive> drive;     // mounted again before each start
    std::string what() const {
        return std::string(mods.size() == 1 ? "an install" : "a pack") + " of " +
               (same_bytes ? "the same bytes" : "other bytes") + (drive ? ", renumbered" : "");
    }
};

// The player's own mod folders, listed nowhere yet, the profile p1, and the change's versions of
// those folders in a download.
struct KilledTwice : tallowbox::testing::KenshiWorld {
    KilledTwiceCase c;
    fs::path changes = kenshi_mod_changes_dir(backups);
    fs::path mods = game / "mods";
    fs::path mods_cfg = profiles / "p1" / "mods.cfg";
    fs::path source = dir / "downloads" / (c.mods.size() == 1 ? c.mods.front() : "pack");

    explicit KilledTwice(KilledTwiceCase from) : c(std::move(from)) {
        write_file(mods_cfg, std::string(kOrderBefore));
        for (const auto& name : c.mods) {
            write_file(mods / name / (name + ".mod"), "player's");
            write_file(mods / name / "data" / "notes.txt", "the player's own notes");
            const auto version = c.mods.size() == 1 ? source : source / name;
            if (c.same_bytes) {
                fs::create_directories(version.parent_path());
                fs::copy(mods / name, version, fs::copy_options::recursive);
            } else {
                write_file(version / (name + ".mod"), "new");
                write_file(version / "data" / "part", "the new version's part");
            }
        }
    }

    void change() const {
        if (c.mods.size() == 1) {
            (void)install_kenshi_mod_folder(profiles, backups, "p1", game, source);
        } else {
            (void)apply_kenshi_pack_folder(profiles, backups, "p1", game, source);
        }
    }
    void settle() const { (void)finish_interrupted_mod_changes(changes); }

    std::vector<std::optional<FolderId>> folder_ids() const {
        std::vector<std::optional<FolderId>> ids;
        for (const auto& name : c.mods) ids.push_back(folder_id(mods / name));
        return ids;
    }

    // Each mod's folder, as one tree.
    Contents held(const fs::path& folder) const {
        Contents all;
        for (const auto& name : c.mods) {
            for (const auto& [path, bytes] : contents_at(folder / name)) all[name + "/" + path] = bytes;
        }
        return all;
    }

    // What the backups hold of the mods, as one tree.
    Contents backed_up() const {
        Contents all;
        for (const auto& stamp : names_in(backups / "p1")) {
            if (!stamp.starts_with("2026")) continue;
            for (const auto& [path, bytes] : held(backups / "p1" / stamp / "mods")) all[path] = bytes;
        }
        return all;
    }

    std::optional<ModsChangePhase> phase() const {
        const auto records = record_files(changes);
        if (records.size() != 1) return std::nullopt;
        const auto journal = read_mods_change_journal(records.front());
        if (!journal) return std::nullopt;
        return journal->phase;
    }

    // What a kill before the change's commit point left for its settling to put back: how many mods
    // the record names, and the names in the folders the change works in, each private name's token
    // put as "T" (it differs from run to run) and the temporary files of a write cut short left out
    // (the record's own, which a start sweeps). Empty when no record of a change under way past its
    // copies is left: before, the settling moves no name the player sees; after, it finishes the
    // change by the steps the change itself takes past its commit point, which the kills before those
    // steps walk.
    std::string left_to_put_back() const {
        const auto records = record_files(changes);
        if (records.size() != 1) return {};
        const auto journal = read_mods_change_journal(records.front());
        if (!journal || journal->phase != ModsChangePhase::kSwap) return {};
        std::string seen = std::to_string(journal->mods.size());
        for (const auto& folder : {mods, profiles / "p1", backups / "p1"}) {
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
};

// The first file step of the change before which a kill leaves it past its copies, found by halving,
// since a kill before any later step does too. A kill before it leaves only copies and backups to
// remove, which the walks of single kills cover.
int first_step_past_copies(const KilledTwice& w, const tallowbox::testing::KeptFolder& start) {
    const auto past = [&](int step) {
        start.put_back();
        if (!killed_before_file_step(w.dir.path(), step, [&] { w.change(); })) return true;
        const auto now = w.phase();
        return (now && *now != ModsChangePhase::kStage) || (!now && read_file_text(w.mods_cfg) != kOrderBefore);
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

// A change of the player's mod folders, killed before each of its file steps in turn from its copies
// on to its commit point; where that leaves its settling something to put back that no kill before
// left, the next start's settling killed before each of its own file steps in turn; then a start that
// settles it. Each walk ends wholly undone: the player's own folders (those very folders) under their
// names, the order as before and no backup; or wholly done: the new versions under the names, the
// order the change's, and the player's folders whole in the backups. Nothing private is left in mods/,
// and no record.
void walk_killed_twice(const KilledTwiceCase& c) {
    std::optional<tallowbox::testing::RemountedDrive> drive;
    if (c.drive) drive.emplace(*c.drive);
    const auto mount_again = [&] {
        if (drive) drive->mount_again();
    };
    KilledTwice w(c);
    const Contents players = w.held(w.mods);
    const Contents new_ones = w.held(c.mods.size() == 1 ? w.source.parent_path() : w.source);
    const tallowbox::testing::KeptFolder start(w.dir.path());
    const auto order_after = [&] {
        w.change();
        auto order = read_file_text(w.mods_cfg);
        start.put_back();
        return order;
    }();
    ASSERT_NE(order_after, kOrderBefore);
    const auto expect_whole_end = [&](const std::vector<std::optional<FolderId>>& players_ids,
                                      const std::string& what) {
        EXPECT_EQ(names_in(w.mods), c.mods) << what;
        EXPECT_TRUE(record_files(w.changes).empty()) << what;
        if (read_file_text(w.mods_cfg) == kOrderBefore) {
            EXPECT_EQ(w.folder_ids(), players_ids) << what << ": undone";
            EXPECT_EQ(w.held(w.mods), players) << what << ": undone";
            EXPECT_TRUE(w.backed_up().empty()) << what << ": undone";
            return;
        }
        EXPECT_EQ(read_file_text(w.mods_cfg), order_after) << what;
        EXPECT_EQ(w.held(w.mods), new_ones) << what << ": done";
        EXPECT_EQ(w.backed_up(), players) << what << ": done";
    };
    const auto scope = w.dir.path();
    std::string walked;
    int settles_killed = 0;
    for (int step = first_step_past_copies(w, start);; ++step) {
        const std::string what = c.what() + ", killed before file step " + std::to_string(step);
        // Each run starts from the same files; the player's folders are new folders each time.
        const auto killed_change = [&] {
            start.put_back();
            const auto players_ids = w.folder_ids();
            return std::pair{killed_before_file_step(scope, step, [&] { w.change(); }), players_ids};
        };
        auto [change_killed, players_ids] = killed_change();
        const auto left = w.left_to_put_back();
        if (left.empty() || left == walked) {
            mount_again();
            w.settle();
            expect_whole_end(players_ids, what);
            if (left.empty()) break;
            continue;
        }
        walked = left;
        for (int settle_step = 1;; ++settle_step) {
            const std::string twice = what + ", its settling before file step " + std::to_string(settle_step);
            if (settle_step > 1) {
                std::tie(change_killed, players_ids) = killed_change();
                ASSERT_TRUE(change_killed) << twice;
            }
            mount_again();
            const bool settle_killed = killed_before_file_step(scope, settle_step, [&] { w.settle(); });
            mount_again();
            w.settle();
            expect_whole_end(players_ids, twice);
            if (::testing::Test::HasFatalFailure() || !settle_killed) break;
            ++settles_killed;
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(settles_killed, 4);
}

TEST(KenshiModsChangeKilledTwice, AReinstallOfTheSameBytesEndsWhollyUndoneOrDone) {
    walk_killed_twice({{"Dark"}, true, std::nullopt});
}

TEST(KenshiModsChangeKilledTwice, AnInstallOfOtherBytesEndsWhollyUndoneOrDone) {
    walk_killed_twice({{"Dark"}, false, std::nullopt});
}

TEST(KenshiModsChangeKilledTwice, AReinstallOfTheSameBytesOnARenumberingDriveEndsWhollyUndoneOrDone) {
    walk_killed_twice({{"Dark"}, true, Drive::kRenumbering});
}

TEST(KenshiModsChangeKilledTwice, AnInstallOfOtherBytesOnARenumberingDriveEndsWhollyUndoneOrDone) {
    walk_killed_twice({{"Dark"}, false, Drive::kRenumbering});
}

TEST(KenshiModsChangeKilledTwice, APackAppliedAgainEndsWhollyUndoneOrDone) {
    walk_killed_twice({{"A", "B"}, true, std::nullopt});
}

}  // namespace
}  // namespace tallowbox::kenshi
