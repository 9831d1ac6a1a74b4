#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/files/folder_id.h"
#include "core/files/leftover_temporaries.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/pack_apply.h"
#include "support/kenshi_fixture.h"
#include "support/kill_loop.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::contents_at;
using tallowbox::testing::names_in;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

struct ChangeFixture : tallowbox::testing::KenshiWorld {
    fs::path changes = kenshi_mod_changes_dir(backups);
    fs::path target = game / "mods" / "Dark";

    // A mod folder <label>/<name> of its own shape per label, so a mix of two cannot pass for either.
    fs::path version(const std::string& label, const std::string& name, int files, std::size_t size) {
        auto folder = dir / label / name;
        write_file(folder / (name + ".mod"), label);
        for (int i = 0; i < files; ++i) {
            write_file(folder / "data" / (label + std::to_string(i) + ".bin"), std::string(size, label[0]));
        }
        return folder;
    }
};

bool only_public_names(const fs::path& folder) {
    return std::ranges::none_of(names_in(folder), [](const std::string& name) { return name.starts_with("."); });
}

TEST(KenshiModsChange, AKillAtAnyMomentOfAReplaceLeavesTheOldOrTheNewFolderWhole) {
    ChangeFixture f;
    // Many small files against a few large ones: a replace that stopped half-way matches neither.
    const fs::path sources[] = {f.version("many", "Dark", 40, 16 * 1024), f.version("few", "Dark", 3, 400 * 1024)};
    const std::map<std::string, std::string> versions[] = {contents_at(sources[0]), contents_at(sources[1])};
    ASSERT_TRUE(install_mod_folder(f.game, f.backups, "p1", sources[0]));

    tallowbox::testing::kill_while_repeating(
        30,
        [&](int round, int i) {
            return install_mod_folder(f.game, f.backups, "p1", sources[(round + i + 1) % 2]).ok();
        },
        [&](int round) {
            finish_interrupted_mod_changes(f.changes);
            auto now = contents_at(f.target);
            EXPECT_TRUE(now == versions[0] || now == versions[1])
                << "round " << round << ": " << now.size() << " entries";
            EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"}) << "round " << round;
            EXPECT_TRUE(std::ranges::all_of(names_in(f.changes),
                                            [](const std::string& n) { return is_tallowbox_temporary(n); }))
                << "round " << round;
        });
    auto backups_of_dark = [&] {
        auto stamps = names_in(f.backups / "p1");
        return std::ranges::count_if(stamps,
                                     [&](const auto& s) { return fs::exists(f.backups / "p1" / s / "mods/Dark"); });
    };
    // A kill between a backup and its pruning leaves one more, which the next replace prunes.
    EXPECT_LE(backups_of_dark(), static_cast<long>(kKeptModBackups + 1));
    ASSERT_TRUE(install_mod_folder(f.game, f.backups, "p1", sources[0]));
    EXPECT_EQ(backups_of_dark(), static_cast<long>(kKeptModBackups));
}

// A pack of three mods, two replacing the player's own folders and one new, applied again and again
// (a new mod each time) until a kill: after the next start each apply has happened wholly or not
// at all, the profile's order agrees with the mods folder, and nothing private is left.
TEST(KenshiModsChange, AKillAtAnyMomentOfAPackApplyEndsWhollyBeforeOrAfter) {
    ChangeFixture f;
    const auto pack = [&](int i) { return f.dir / ("pack" + std::to_string(i % 2)); };
    std::map<std::string, std::string> versions[2][2];  // [pack][mod A or B]
    for (int p = 0; p < 2; ++p) {
        const std::string label = p == 0 ? "small" : "large";
        for (int m = 0; m < 2; ++m) {
            const std::string name = m == 0 ? "A" : "B";
            auto folder = f.version(label, name, p == 0 ? 40 : 4, p == 0 ? 8 * 1024 : 120 * 1024);
            fs::create_directories(pack(p));
            fs::rename(folder, pack(p) / name);
            versions[p][m] = contents_at(pack(p) / name);
        }
    }
    auto reset = [&] {
        fs::remove_all(f.game / "mods");
        write_file(f.game / "mods" / "A" / "A.mod", "player's A");
        write_file(f.game / "mods" / "B" / "B.mod", "player's B");
        write_file(f.profiles / "p1" / "mods.cfg", "before.mod\n");
        for (int p = 0; p < 2; ++p) {
            for (const auto& name : names_in(pack(p))) {
                if (name.starts_with("C")) fs::remove_all(pack(p) / name);
            }
        }
    };
    reset();
    tallowbox::testing::kill_while_repeating(
        24,
        [&](int, int i) {
            const auto created = "C" + std::to_string(i);
            fs::remove_all(pack(i) / ("C" + std::to_string(i - 2)));
            write_file(pack(i) / created / ("c" + std::to_string(i) + ".mod"), created);
            return apply_kenshi_pack_folder(f.profiles, f.backups, "p1", f.game, pack(i)).ok();
        },
        [&](int round) {
            finish_interrupted_mod_changes(f.changes);
            int last = -1;
            while (fs::exists(f.game / "mods" / ("C" + std::to_string(last + 1)))) ++last;
            ASSERT_GE(last, 0) << "round " << round;
            std::vector<std::string> expected_names{"A", "B"};
            for (int i = 0; i <= last; ++i) expected_names.push_back("C" + std::to_string(i));
            std::ranges::sort(expected_names);
            EXPECT_EQ(names_in(f.game / "mods"), expected_names) << "round " << round;
            EXPECT_EQ(contents_at(f.game / "mods" / "A"), versions[last % 2][0]) << "round " << round;
            EXPECT_EQ(contents_at(f.game / "mods" / "B"), versions[last % 2][1]) << "round " << round;
            EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"),
                      "A.mod\nB.mod\nc" + std::to_string(last) + ".mod\n")
                << "round " << round;
            EXPECT_TRUE(names_in(f.changes).empty() || std::ranges::all_of(names_in(f.changes), is_tallowbox_temporary))
                << "round " << round;
            reset();
        });
}

// A record is settled only against the mods folder it names: with another drive mounted where the
// library was, it waits (the profile's order is put back at once, and stays as the player then makes
// it), and once the library is back its change is undone there.
TEST(KenshiModsChange, ARecordIsSettledOnlyAgainstItsOwnModsFolder) {
    ChangeFixture f;
    write_file(f.target / "Dark.mod", "player's");
    write_file(f.profiles / "p1" / "mods.cfg", "old.mod\n");
    const auto source = f.version("pack", "Dark", 1, 10);
    // The state a kill leaves between the renames of a replace: the new copy under the mod's name,
    // the player's folder aside, the profile's new order renamed in and its old one kept.
    ModsChangeJournal journal;
    journal.phase = ModsChangePhase::kSwap;
    journal.token = "k1l2m3";
    journal.mods_folder = f.game / "mods";
    journal.mods_folder_id = *folder_id(f.game / "mods");
    journal.mods = {{"Dark", true, std::nullopt}};
    journal.profile = JournalProfileFile{f.profiles / "p1" / "mods.cfg", true, ".tallowbox-tmp-aaaaaa",
                                         ".tallowbox-tmp-bbbbbb", false};
    fs::rename(f.target, aside_folder(journal, 0));
    fs::copy(source, f.target, fs::copy_options::recursive);
    fs::create_hard_link(f.profiles / "p1" / "mods.cfg", f.profiles / "p1" / ".tallowbox-tmp-bbbbbb");
    write_file(f.profiles / "p1" / "mods.cfg.new", "Dark.mod\n");
    fs::rename(f.profiles / "p1" / "mods.cfg.new", f.profiles / "p1" / "mods.cfg");
    fs::create_directories(f.changes);
    ASSERT_TRUE(write_mods_change_journal(f.changes / journal.token, journal));

    // Another drive, with a Kenshi of its own, is mounted where the library was.
    const auto library = f.dir / "library";
    fs::rename(f.game, library);
    tallowbox::testing::make_valid_kenshi(f.game);
    write_file(f.target / "Dark.mod", "another drive's");
    {
        tallowbox::testing::LogCapture log;
        EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u);
        const auto records = log.records();
        EXPECT_TRUE(std::ranges::any_of(records, [&](const std::string& line) {
            return line.find("waits until that folder is there again") != std::string::npos;
        }));
    }
    EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "another drive's");
    EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "old.mod\n");
    EXPECT_EQ(names_in(f.profiles / "p1"), std::vector<std::string>{"mods.cfg"});
    EXPECT_EQ(names_in(f.changes), std::vector<std::string>{"k1l2m3"});
    write_file(f.profiles / "p1" / "mods.cfg", "player's own.mod\n");

    fs::remove_all(f.game);
    fs::rename(library, f.game);
    fs::create_directory_symlink(f.game, f.dir / "link");
    EXPECT_EQ(finish_interrupted_mod_changes_in(f.changes, f.dir / "link" / "mods"), 1u);
    EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "player's");
    EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_EQ(read_file_text(f.profiles / "p1" / "mods.cfg"), "player's own.mod\n");
    EXPECT_TRUE(names_in(f.changes).empty());
}

TEST(KenshiModBackups, AProfileKeepsTheNewestFiveBackupsOfOneMod) {
    ChangeFixture f;
    auto dark = f.version("new", "Dark", 1, 10);
    write_file(f.target / "Dark.mod", "first");
    // Older backups of another mod and a Play backup of the game's files share the folder.
    write_file(f.backups / "p1" / "20261212T185940Z" / "mods" / "Other" / "Other.mod", "other");
    write_file(f.backups / "20261212T185940Z" / "data" / "mods.cfg", "play");
    write_file(f.backups / "p1" / "notes" / "mods" / "Dark" / "Dark.mod", "not a stamp");
    std::vector<std::string> reported;
    for (int i = 0; i < 8; ++i) {
        f.clock.time += seconds(i == 3 ? 0 : 1);  // two in one second: "-2" comes after
        auto installed = install_mod_folder(f.game, f.backups, "p1", dark);
        ASSERT_TRUE(installed) << installed.error().message;
        reported.push_back(fs::path(*installed->backup_path).filename().string());
    }
    std::vector<std::string> holding;
    for (const auto& stamp : names_in(f.backups / "p1")) {
        if (fs::exists(f.backups / "p1" / stamp / "mods" / "Dark")) holding.push_back(stamp);
    }
    std::vector<std::string> newest(reported.end() - kKeptModBackups, reported.end());
    newest.push_back("notes");
    std::ranges::sort(newest);
    EXPECT_EQ(holding, newest);
    EXPECT_EQ(read_file_text(f.backups / "p1" / "20261212T185940Z" / "mods" / "Other" / "Other.mod"), "other");
    EXPECT_EQ(read_file_text(f.backups / "20261212T185940Z" / "data" / "mods.cfg"), "play");
    // A stamp folder that held only a pruned backup is gone.
    EXPECT_FALSE(fs::exists(f.backups / "p1" / reported.front()));
    // Another profile's backups are its own.
    ASSERT_TRUE(install_mod_folder(f.game, f.backups, "p2", dark));
    EXPECT_EQ(names_in(f.backups / "p2").size(), 1u);
    EXPECT_TRUE(only_public_names(f.game / "mods"));
}

}  // namespace
}  // namespace tallowbox::kenshi
