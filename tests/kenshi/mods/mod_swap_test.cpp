#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "support/command_harness.h"
#include "support/file_step_kills.h"
#include "support/json_quote.h"
#include "support/kenshi_fixture.h"
#include "support/log_capture.h"
#include "support/remounted_drive.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::names_in;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

// What the version before named in a replace's record: the record, the target, the new copy beside
// it and the old folder while it stood aside.
struct ModSwap {
    fs::path record;
    fs::path target;
    fs::path staging;
    fs::path aside;
};

// A replace of `target` (its Dark.mod saying "old") by a complete copy (saying "new") that a kill
// stopped in an earlier run, between the renames: its record says "swap", the old folder stands
// aside under its private name, and the copy waits under its own.
ModSwap killed_between_renames(const fs::path& swaps, const fs::path& target, const std::string& token) {
    const auto mods = target.parent_path();
    ModSwap swap{swaps / token, target, mods / (".tallowbox-new-" + token), mods / (".tallowbox-old-" + token)};
    write_file(swap.aside / "Dark.mod", "old");
    write_file(swap.staging / "Dark.mod", "new");
    write_file(swap.record, "swap\n" + target.string());
    return swap;
}

bool logged(const tallowbox::testing::LogCapture& log, const std::string& part) {
    return std::ranges::any_of(log.records(),
                               [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

struct SwapFixture : tallowbox::testing::KenshiWorld {
    fs::path swaps = kenshi_mod_swaps_dir(backups);
    fs::path target = game / "mods" / "Dark";

    // A replace of a target whose Dark.mod says "old" by a copy whose Dark.mod says "new", its
    // record saying `phase` ("copy" or "swap"), as a kill left it in the version before.
    std::optional<ModSwap> recorded_swap(const std::string& phase) {
        write_file(target / "Dark.mod", "old");
        const std::string token = "q7r8s9";
        const auto mods = target.parent_path();
        ModSwap swap{swaps / token, target, mods / (".tallowbox-new-" + token), mods / (".tallowbox-old-" + token)};
        write_file(swap.staging / "Dark.mod", "new");
        write_file(swap.record, phase + "\n" + target.string());
        return swap;
    }
};

TEST(KenshiModSwap, AnInterruptedSwapIsUndoneOrFinishedAtTheNextStart) {
    struct Case {
        std::string what;
        std::string phase;                                // what the record says
        std::function<void(const ModSwap&)> interrupted;  // where the kill stopped it
        std::string expected;                             // the Dark.mod the target holds afterwards
    };
    const Case cases[] = {
        {"a kill during the copy", "copy", [](const ModSwap& s) { fs::remove(s.staging / "Dark.mod"); }, "old"},
        // By its name alone the folder at the target cannot be told for the one the replace meant to
        // set aside (a later one may have taken the name): the replace is undone.
        {"a kill before the old folder stepped aside", "swap", [](const ModSwap&) {}, "old"},
        {"a kill between the two renames", "swap", [](const ModSwap& s) { fs::rename(s.target, s.aside); }, "new"},
        {"a kill before the old folder was removed", "swap",
         [](const ModSwap& s) {
             fs::rename(s.target, s.aside);
             fs::rename(s.staging, s.target);
         },
         "new"},
    };
    for (const auto& c : cases) {
        SwapFixture f;
        auto swap = f.recorded_swap(c.phase);
        ASSERT_TRUE(swap) << c.what;
        c.interrupted(*swap);

        EXPECT_EQ(finish_interrupted_mod_swaps(f.swaps), 1u) << c.what;
        EXPECT_EQ(read_file_text(f.target / "Dark.mod"), c.expected) << c.what;
        EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"}) << c.what;
        EXPECT_TRUE(names_in(f.swaps).empty()) << c.what;
    }
}

// A record the start cannot carry out as written is settled all the same, at once: the target is
// left whole where that can be done, no version is removed that could not be put in its place, and
// the log says what happened and names what is left. The record goes, unless the old folder, or a
// copy that could not be removed, is left under its private name, which the record keeps naming for
// the next try; the next start removes such a copy, and finds nothing more to do for the rest.
TEST(KenshiModSwap, EveryInterruptedRecordIsSettledAtTheFirstStart) {
    struct Case {
        std::string what;
        std::string phase;
        std::function<void(SwapFixture&, const ModSwap&)> interrupted;
        std::string fault;              // "stuck": the staging folder cannot be removed; "locked": nor renamed
        std::string expected;           // the Dark.mod the target holds afterwards; empty: no target
        std::vector<std::string> left;  // what the mods folder holds afterwards
        std::string logged;             // a part of the log line
        bool kept = false;              // the record stays, naming what is left under a private name
        bool settled_next = false;      // the next start settles what it kept
    };
    const Case cases[] = {
        {"another folder took the target's name between the renames",
         "swap",
         [](SwapFixture&, const ModSwap& s) {
             fs::rename(s.target, s.aside);
             write_file(s.target / "Dark.mod", "other");
         },
         "",
         "other",
         {"Dark"},
         "could not be finished (another folder holds its name); left: <staging waiting>, <aside waiting>.",
         true},
        {"the new copy is gone",
         "swap",
         [](SwapFixture&, const ModSwap& s) {
             fs::rename(s.target, s.aside);
             fs::remove_all(s.staging);
         },
         "",
         "old",
         {"Dark"},
         "was undone: the folder is as it was."},
        {"the last rename fails",
         "swap",
         [](SwapFixture&, const ModSwap& s) { fs::rename(s.target, s.aside); },
         "locked",
         "old",
         {"Dark"},
         "was undone: the folder is as it was."},
        {"the half copy cannot be removed",
         "copy",
         [](SwapFixture&, const ModSwap&) {},
         "stuck",
         "old",
         {"Dark"},
         "could not be undone (Input/output error); left: <staging>.",
         true,
         true},
    };
    for (const auto& c : cases) {
        SwapFixture f;
        auto swap = f.recorded_swap(c.phase);
        ASSERT_TRUE(swap) << c.what;
        c.interrupted(f, *swap);
        tallowbox::testing::LogCapture log;
        {
            std::optional<ScopedFsFault> fault;
            if (c.fault == "stuck") fault.emplace(FsStep::kRemove, swap->staging, std::errc::io_error);
            if (c.fault == "locked") fault.emplace(FsStep::kRename, swap->staging, std::errc::io_error);
            EXPECT_EQ(finish_interrupted_mod_swaps(f.swaps), c.kept ? 0u : 1u) << c.what;
        }
        EXPECT_EQ(names_in(f.swaps).empty(), !c.kept) << c.what;
        EXPECT_EQ(finish_interrupted_mod_swaps(f.swaps), c.settled_next ? 1u : 0u) << c.what;
        if (c.expected.empty()) {
            EXPECT_FALSE(fs::exists(f.target)) << c.what;
        } else {
            EXPECT_EQ(read_file_text(f.target / "Dark.mod"), c.expected) << c.what;
        }
        // A version that waits for its name waits beside the mods folder, where Kenshi does not load it.
        const auto staging_waiting = f.game / swap->staging.filename();
        const auto aside_waiting = f.game / swap->aside.filename();
        const std::map<std::string, fs::path> private_folders{{"<staging waiting>", staging_waiting},
                                                              {"<aside waiting>", aside_waiting},
                                                              {"<staging>", swap->staging},
                                                              {"<aside>", swap->aside}};
        std::vector<std::string> left;
        for (const auto& name : c.left) {
            auto folder = private_folders.find(name);
            left.push_back(folder == private_folders.end() ? name : folder->second.filename().string());
        }
        std::ranges::sort(left);
        EXPECT_EQ(names_in(f.game / "mods"), left) << c.what;
        // What is kept is whole: the old folder and the new copy.
        for (const auto& aside : {swap->aside, aside_waiting}) {
            if (fs::exists(aside)) {
                EXPECT_EQ(read_file_text(aside / "Dark.mod"), "old") << c.what;
            }
        }
        for (const auto& staging : {swap->staging, staging_waiting}) {
            if (c.phase == "swap" && fs::exists(staging)) {
                EXPECT_EQ(read_file_text(staging / "Dark.mod"), "new") << c.what;
            }
        }
        EXPECT_EQ(fs::exists(aside_waiting), c.kept && !c.settled_next) << c.what;
        std::string logged = c.logged;
        for (const auto& [name, folder] : private_folders) {
            if (auto at = logged.find(name); at != std::string::npos) logged.replace(at, name.size(), folder.string());
        }
        const auto records = log.records();
        EXPECT_TRUE(std::ranges::any_of(records, [&](const std::string& line) {
            return line.find("replace of the mod folder " + f.target.string()) != std::string::npos &&
                   line.find(logged) != std::string::npos;
        })) << c.what;
    }
}

// A replace killed while its mods folder was away at the next start (a Steam library on a drive not
// mounted yet) keeps its record, and the first start that finds the folder back finishes it.
TEST(KenshiModSwap, AnInterruptedSwapWaitsForItsModsFolderToBeBack) {
    SwapFixture f;
    const auto swap = killed_between_renames(f.swaps, f.target, "a1b2c3");
    const auto unmounted = f.dir / "unmounted";
    fs::rename(f.game, unmounted);
    {
        tallowbox::testing::LogCapture log;
        EXPECT_EQ(finish_interrupted_mod_swaps(f.swaps), 0u);
        EXPECT_TRUE(logged(
            log, "replace of the mod folder " + f.target.string() + " waits until its mods folder is there again."));
    }
    EXPECT_EQ(names_in(f.swaps), std::vector<std::string>{"a1b2c3"});
    fs::rename(unmounted, f.game);

    EXPECT_EQ(finish_interrupted_mod_swaps(f.swaps), 1u);
    EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "new");
    EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_TRUE(names_in(f.swaps).empty());
}

// Before a command on an installation, the interrupted replaces in its mods folder are settled,
// whatever spelling names the folder; those of another mods folder are left be.
TEST(KenshiModSwap, SettlingForAModsFolderTakesOnlyItsInterruptedReplaces) {
    SwapFixture f;
    const auto elsewhere = f.dir / "other" / "mods" / "Dark";
    killed_between_renames(f.swaps, f.target, "here01");
    const auto other = killed_between_renames(f.swaps, elsewhere, "there1");
    fs::create_directory_symlink(f.game, f.dir / "link");

    EXPECT_EQ(finish_interrupted_mod_swaps_in(f.swaps, f.dir / "link" / "mods"), 1u);
    EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "new");
    EXPECT_TRUE(fs::exists(other.record));
    EXPECT_EQ(read_file_text(other.staging / "Dark.mod"), "new");
    EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_EQ(names_in(f.swaps), std::vector<std::string>{"there1"});
}

// A replace the version before left between its renames, finished at a start killed at every file
// step in the mods folder, then the player deleting mods/Dark by hand, then a start: the old folder,
// once its removal has begun, never gets the name back, and what is left of it goes. Dark is then
// missing or one of the two versions whole, and nothing private or recorded is left. So too on a
// drive whose numbers do not last, where the record that takes the replace's place names the mods
// folder by where it is, since the removal changes its tree.
TEST(KenshiModSwap, AnOldFolderWhoseRemovalBeganNeverGetsTheNameBack) {
    for (const bool renumbering : {false, true}) {
        std::optional<tallowbox::testing::RemountedDrive> drive;
        if (renumbering) drive.emplace(tallowbox::testing::RemountedDrive::Kind::kRenumbering);
        SwapFixture f;
        const auto changes = kenshi_mod_changes_dir(f.backups);
        const auto arrange = [&] {
            for (const auto& folder : {f.game / "mods", f.backups}) fs::remove_all(folder);
            const auto swap = killed_between_renames(f.swaps, f.target, "q7r8s9");
            write_file(swap.aside / "data" / "notes.txt", "notes");
            write_file(swap.aside / "data" / "tex.dds", "tex");
        };
        const std::map<std::string, std::string> old{
            {"Dark.mod", "old"}, {"data", "<folder>"}, {"data/notes.txt", "notes"}, {"data/tex.dds", "tex"}};
        const std::map<std::string, std::string> fresh{{"Dark.mod", "new"}};
        arrange();
        int half_removed = 0;
        const int kills = tallowbox::testing::kill_at_every_file_step(
            f.game / "mods", [&] { finish_interrupted_mod_swaps(f.swaps); },
            [&](const tallowbox::testing::KillPoint& point) {
                const std::string what = point.describe() + (renumbering ? ", renumbering" : "");
                const auto aside = f.game / "mods" / ".tallowbox-old-q7r8s9";
                if (fs::exists(aside) && tallowbox::testing::contents_at(aside) != old) ++half_removed;
                fs::remove_all(f.target);
                finish_interrupted_mod_changes(changes);
                finish_interrupted_mod_swaps(f.swaps);
                const auto now = tallowbox::testing::contents_at(f.target);
                EXPECT_TRUE(now.empty() || now == old || now == fresh) << what;
                const auto names = names_in(f.game / "mods");
                EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"Dark"}) << what;
                EXPECT_TRUE(names_in(f.swaps).empty()) << what;
                EXPECT_TRUE(record_files(changes).empty()) << what;
                arrange();
            });
        EXPECT_GT(kills, 0);
        EXPECT_GT(half_removed, 0);
    }
}

// The next command that holds an installation's slot settles a replace left for later there, before
// it looks at the mods folder.
TEST(KenshiModSwap, TheNextCommandOnTheInstallationSettlesWhatTheStartLeft) {
    tallowbox::testing::CommandHarness harness;
    const auto game = harness.data_dir().parent_path() / "game";
    tallowbox::testing::make_valid_kenshi(game);
    const auto swaps = kenshi_mod_swaps_dir(harness.storage().kenshi.backups_dir);
    killed_between_renames(swaps, game / "mods" / "Dark", "k1l2m3");

    auto synced = harness.call("sync_kenshi_profile_mods_cfg", R"({"profileId":"p1","installationPath":)" +
                                                                   tallowbox::testing::json_quoted(game) + "}");
    EXPECT_EQ(synced.kind, ipc::Answer::Kind::kValue) << synced.text;
    EXPECT_EQ(read_file_text(game / "mods" / "Dark" / "Dark.mod"), "new");
    EXPECT_EQ(names_in(game / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_TRUE(names_in(swaps).empty());
}

}  // namespace
}  // namespace tallowbox::kenshi
