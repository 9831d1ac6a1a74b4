#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/display_path.h"
#include "core/files/entry_identity.h"
#include "core/files/folder_id.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "ipc/payload.h"
#include "json/parse.h"
#include "kenshi/kenshi_slots.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/pack_apply.h"
#include "support/file_step_kills.h"
#include "support/kenshi_fixture.h"
#include "support/json_quote.h"
#include "support/kill_loop.h"
#include "support/log_capture.h"
#include "support/once_at_step.h"
#include "support/ordinary_user.h"
#include "support/remounted_drive.h"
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
    fs::path mods_cfg = profiles / "p1" / "mods.cfg";

    Result<KenshiModFolderInstallResult> install(const fs::path& source, const fs::path& installation) const {
        return install_kenshi_mod_folder(profiles, backups, "p1", installation, source);
    }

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

// Everything a change of Dark for profile p1 touches: the mods folder (the player's own folder by
// its identity, not a copy of it), the profile's order and its folder, p1's backups, and the
// backups folder itself, where a backup is filled.
struct Touched {
    std::map<std::string, std::string> mods;
    std::optional<FolderId> dark;
    std::string order;
    std::vector<std::string> profile_folder;
    std::map<std::string, std::string> backups;
    std::vector<std::string> backups_folder;
    bool operator==(const Touched&) const = default;
};

Touched touched(const ChangeFixture& f, const fs::path& mods) {
    auto backups_folder = names_in(f.backups);
    std::erase(backups_folder, f.changes.filename().string());
    return {contents_at(mods),
            folder_id(mods / "Dark"),
            read_file_text(f.mods_cfg),
            names_in(f.mods_cfg.parent_path()),
            contents_at(f.backups / "p1"),
            backups_folder};
}

bool log_holds(const tallowbox::testing::LogCapture& log, const std::string& part) {
    return std::ranges::any_of(log.records(),
                               [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Installs `source` over Dark for p1 through the game folder `installation` and stops it where a kill
// after its last rename leaves it: the record cannot be told that the change is done, and nothing can
// be put back, so the record still says it is under way.
void interrupt_after_renames(ChangeFixture& f, const fs::path& installation, const fs::path& source) {
    const auto record_says_swap = [&] {
        const auto records = record_files(f.changes);
        if (records.size() != 1) return false;
        const auto journal = read_mods_change_journal(records.front());
        return journal && journal->phase == ModsChangePhase::kSwap;
    };
    // Each round lets one more write of the record through, until the one that would say "done". A
    // rename within a fault's folder meets it at both its ends: the swap's three renames go through.
    for (int passes = 0; passes < 32; ++passes) {
        ScopedFsFault record(FsStep::kRename, f.changes, std::errc::io_error, passes);
        ScopedFsFault mods(FsStep::kRename, installation / "mods", std::errc::io_error, 4);
        ScopedFsFault profile(FsStep::kRename, f.mods_cfg.parent_path(), std::errc::io_error, 2);
        ASSERT_FALSE(f.install(source, installation).ok());
        if (record_says_swap()) return;
    }
    FAIL() << "no write of the record was the one that says the change is done";
}

// Whichever write of the record fails, the change is put back and answered as an error, nothing of it
// is left, and the next start finds nothing to do. Where nothing can be put back either (as when a
// kill falls there), the record still names everything, the answer says what was left, and the next
// start puts it back.
TEST(KenshiModsChange, AChangeWhoseRecordCannotBeWrittenIsPutBack) {
    struct Case {
        std::string what;
        FsStep step;
        std::errc error;
        bool put_back_blocked;
    };
    const Case cases[] = {
        {"a full data disk", FsStep::kWrite, std::errc::no_space_on_device, false},
        {"a record that cannot be renamed into place", FsStep::kRename, std::errc::io_error, false},
        {"a record that cannot be renamed into place, nor anything put back", FsStep::kRename, std::errc::io_error,
         true},
    };
    for (const auto& c : cases) {
        ChangeFixture f;
        write_file(f.target / "Dark.mod", "player's");
        write_file(f.mods_cfg, "first.mod\n");
        const auto source = f.version("new", "Dark", 2, 10);
        const auto before = touched(f, f.game / "mods");
        int failed = 0;
        for (int passes = 0; passes < 32; ++passes) {
            const std::string what = c.what + ", after " + std::to_string(passes) + " writes";
            auto installed = [&] {
                ScopedFsFault record(c.step, f.changes, c.error, passes);
                std::optional<ScopedFsFault> mods;
                std::optional<ScopedFsFault> profile;
                if (c.put_back_blocked) {
                    mods.emplace(FsStep::kRename, f.game / "mods", std::errc::io_error, 4);
                    profile.emplace(FsStep::kRename, f.mods_cfg.parent_path(), std::errc::io_error, 2);
                }
                return f.install(source, f.game);
            }();
            if (installed) break;
            ++failed;
            EXPECT_EQ(installed.error().code, "MOD_WRITE") << what;
            if (folder_id(f.target) != before.dark) {
                EXPECT_EQ(installed.error().message.find("changed nothing"), std::string::npos) << what;
                EXPECT_NE(installed.error().message.find("could not put everything back"), std::string::npos) << what;
            }
            if (c.put_back_blocked) finish_interrupted_mod_changes(f.changes);
            EXPECT_EQ(touched(f, f.game / "mods"), before) << what;
            EXPECT_TRUE(record_files(f.changes).empty()) << what;
            EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u) << what;
        }
        // One write for the change's start, one naming the backup, one for the renames, one for "done"
        // at least.
        EXPECT_GE(failed, 4) << c.what;
        EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "new") << c.what;
        EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\nDark.mod\n") << c.what;
        EXPECT_EQ(names_in(f.backups / "p1").size(), 1u) << c.what;
    }
}

// Whichever read in the mods folder fails (a bad sector), the backup's of the player's Dark or the
// new copy's, read back for the identity the record names it by, the change is put back and answered
// as an error, everything is as before, and the next start finds nothing to do. The new copy's is
// answered as such, naming the disk and its answer: a record naming that copy by nothing could never
// take it out of the mod's name again.
TEST(KenshiModsChange, ANewCopyThatCannotBeReadBackIsPutBackAndAnswered) {
    ChangeFixture f;
    write_file(f.target / "Dark.mod", "player's");
    write_file(f.mods_cfg, "first.mod\n");
    const auto source = f.version("new", "Dark", 3, 10);
    const auto before = touched(f, f.game / "mods");
    const auto io_error = std::make_error_code(std::errc::io_error).message();
    int read_back = 0;
    for (int passes = 0; passes < 16; ++passes) {
        const std::string what = "after " + std::to_string(passes) + " reads";
        auto installed = [&] {
            ScopedFsFault reads(FsStep::kRead, f.game / "mods", std::errc::io_error, passes);
            return f.install(source, f.game);
        }();
        if (installed) break;
        const auto& message = installed.error().message;
        if (message.find("could not read back its copy") != std::string::npos) {
            ++read_back;
            EXPECT_EQ(installed.error().code, "MOD_WRITE") << what;
            EXPECT_NE(message.find("The disk that holds " + display_path(f.game / "mods") + " answered: " + io_error),
                      std::string::npos)
                << what << ": " << message;
            EXPECT_EQ(message.find("could not put everything back"), std::string::npos) << what << ": " << message;
        }
        EXPECT_EQ(touched(f, f.game / "mods"), before) << what;
        EXPECT_TRUE(record_files(f.changes).empty()) << what;
        EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u) << what;
    }
    EXPECT_GT(read_back, 0);
    EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "new");
    EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\nDark.mod\n");
}

// The profile's mods.cfg saved by the player (an editor's save by rename) while a mod goes in. Saved
// before the change reads it (as the mod is copied), the change adds to the player's text. Saved just
// as the change puts its new load order in place, the player's text stays, the change is put back
// whole and answered CONFIG_CHANGED, and the next start finds nothing to do; installing again then
// adds to that text.
TEST(KenshiModsChange, ALoadOrderSavedMeanwhileIsNeverLost) {
    const struct {
        std::string what;
        FsStep step;
        bool on_profile;  // the step names the profile's file, else one in the mods folder
        bool put_back;
    } moments[] = {{"saved as the mod is copied", FsStep::kCopy, false, false},
                   {"saved as the change replaces it", FsStep::kRename, true, true}};
    for (const auto& moment : moments) {
        ChangeFixture f;
        write_file(f.target / "Dark.mod", "player's");
        write_file(f.mods_cfg, "first.mod\n");
        const auto source = f.version("new", "Dark", 2, 10);
        auto before = touched(f, f.game / "mods");
        before.order = "saved.mod\n";
        auto installed = [&] {
            tallowbox::testing::OnceAtStep player(
                [&](FsStep step, const fs::path& path) {
                    const bool at = moment.on_profile ? path == f.mods_cfg
                                                      : path.parent_path().parent_path() == f.game / "mods";
                    return step == moment.step && at;
                },
                [&] { tallowbox::testing::save_by_rename(f.mods_cfg, "saved.mod\n"); });
            return f.install(source, f.game);
        }();
        if (moment.put_back) {
            ASSERT_FALSE(installed.ok()) << moment.what;
            EXPECT_EQ(installed.error().code, "CONFIG_CHANGED") << moment.what;
            EXPECT_NE(installed.error().message.find(display_path(f.mods_cfg)), std::string::npos)
                << installed.error().message;
            EXPECT_EQ(touched(f, f.game / "mods"), before) << moment.what;
            EXPECT_TRUE(record_files(f.changes).empty()) << moment.what;
            EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u) << moment.what;
            ASSERT_TRUE(f.install(source, f.game).ok()) << moment.what;
        } else {
            ASSERT_TRUE(installed.ok()) << moment.what << ": " << installed.error().message;
        }
        EXPECT_EQ(read_file_text(f.mods_cfg), "saved.mod\nDark.mod\n") << moment.what;
    }
}

// A backup named by the record of a change that does not happen goes with it, whether a kill fell
// before or after it took its stamp folder's name; the backups kept before are all still kept, and
// a replace that happens then prunes only the oldest of them.
TEST(KenshiModsChange, TheBackupOfAChangeThatDidNotHappenGoes) {
    struct Case {
        std::string what;
        std::function<std::vector<std::unique_ptr<ScopedFsFault>>(const ChangeFixture&)> stop;
    };
    const Case cases[] = {
        {"stopped before its rename",
         [](const ChangeFixture& f) {
             std::vector<std::unique_ptr<ScopedFsFault>> faults;
             faults.push_back(std::make_unique<ScopedFsFault>(FsStep::kRename, f.backups / "p1", std::errc::io_error));
             faults.push_back(std::make_unique<ScopedFsFault>(FsStep::kRemove, f.backups, std::errc::io_error));
             return faults;
         }},
        {"stopped after its rename",
         [](const ChangeFixture& f) {
             std::vector<std::unique_ptr<ScopedFsFault>> faults;
             faults.push_back(
                 std::make_unique<ScopedFsFault>(FsStep::kRename, f.backups / "p1", std::errc::io_error, 1));
             faults.push_back(
                 std::make_unique<ScopedFsFault>(FsStep::kCopy, f.game / "mods", std::errc::no_space_on_device));
             return faults;
         }},
    };
    for (const auto& c : cases) {
        ChangeFixture f;
        write_file(f.target / "Dark.mod", "player's");
        write_file(f.mods_cfg, "first.mod\n");
        for (std::size_t i = 1; i <= kKeptModBackups; ++i) {
            write_file(f.backups / "p1" / ("2026010" + std::to_string(i) + "T000000Z") / "mods" / "Dark" / "Dark.mod",
                       "backup " + std::to_string(i));
        }
        const auto source = f.version("new", "Dark", 2, 10);
        const auto before = touched(f, f.game / "mods");
        {
            const auto faults = c.stop(f);
            EXPECT_FALSE(f.install(source, f.game)) << c.what;
        }
        finish_interrupted_mod_changes(f.changes);
        EXPECT_EQ(touched(f, f.game / "mods"), before) << c.what;
        EXPECT_TRUE(record_files(f.changes).empty()) << c.what;

        ASSERT_TRUE(f.install(source, f.game)) << c.what;
        auto stamps = names_in(f.backups / "p1");
        EXPECT_EQ(stamps.size(), kKeptModBackups) << c.what;
        EXPECT_EQ(std::ranges::count(stamps, std::string("20260101T000000Z")), 0) << c.what;
        EXPECT_EQ(std::ranges::count(stamps, std::string("20261212T185940Z")), 1) << c.what;
    }
}

// Two copies of the game share one mods folder (the second's "mods" links to the first's). A change
// through the first is left under way; a change of the same mod through the second settles it first,
// where the folder is, and the next start has nothing left to undo. Where the second's change came in
// while the first's was under way, the first's put-back leaves the second's folder under the name;
// the player's folder it set aside goes, since its backup holds it whole, and that backup stays. The
// profile that lists the second's version still agrees with the mods folder. Both copies' commands
// wait for one slot.
TEST(KenshiModsChange, TwoGameCopiesSharingAModsFolderNeverUndoEachOther) {
    for (const bool settled_first : {true, false}) {
        const std::string what = settled_first ? "settled first" : "while under way";
        ChangeFixture f;
        const auto second = f.dir / "second";
        tallowbox::testing::make_valid_kenshi(second);
        fs::remove(second / "mods");
        fs::create_directory_symlink(f.game / "mods", second / "mods");
        write_file(f.target / "Dark.mod", "player's");
        write_file(f.mods_cfg, "first.mod\n");
        write_file(f.profiles / "p2" / "mods.cfg", "");
        interrupt_after_renames(f, f.game, f.version("one", "Dark", 1, 10));
        ASSERT_EQ(read_file_text(f.target / "Dark.mod"), "one") << what;

        const auto pack = f.dir / "pack";
        fs::create_directories(pack);
        fs::rename(f.version("pack", "Dark", 1, 10), pack / "Dark");
        if (settled_first) {
            ASSERT_TRUE(apply_kenshi_pack_folder(f.profiles, f.backups, "p2", second, pack)) << what;
        } else {
            // What the second's change left: the first's copy, which it took for the folder it
            // replaced, set aside and gone, its own copy under the name.
            fs::rename(f.target, f.dir / "set aside");
            fs::copy(pack / "Dark", f.target, fs::copy_options::recursive);
            fs::remove_all(f.dir / "set aside");
            write_file(f.profiles / "p2" / "mods.cfg", "Dark.mod\n");
        }
        const auto seconds = folder_id(f.target);
        {
            tallowbox::testing::LogCapture log;
            finish_interrupted_mod_changes(f.changes);
            EXPECT_EQ(log_holds(log, "holds a folder put there since"), !settled_first) << what;
        }
        EXPECT_EQ(folder_id(f.target), seconds) << what;
        EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "pack") << what;
        EXPECT_EQ(read_file_text(f.profiles / "p2" / "mods.cfg"), "Dark.mod\n") << what;
        EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\n") << what;
        EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"}) << what;
        EXPECT_TRUE(record_files(f.changes).empty()) << what;
        if (settled_first) {
            EXPECT_EQ(contents_at(f.backups / "p2"),
                      (std::map<std::string, std::string>{{"20261212T185940Z", "<folder>"},
                                                          {"20261212T185940Z/mods", "<folder>"},
                                                          {"20261212T185940Z/mods/Dark", "<folder>"},
                                                          {"20261212T185940Z/mods/Dark/Dark.mod", "player's"}}))
                << what;
        } else {
            EXPECT_EQ(contents_at(f.backups / "p1" / "20261212T185940Z" / "mods" / "Dark"),
                      (std::map<std::string, std::string>{{"Dark.mod", "player's"}}))
                << what;
        }
    }

    tallowbox::testing::TempDir dir;
    tallowbox::testing::make_valid_kenshi(dir / "first");
    tallowbox::testing::make_valid_kenshi(dir / "second");
    fs::remove(dir / "second" / "mods");
    fs::create_directory_symlink(dir / "first" / "mods", dir / "second" / "mods");
    auto slots_of = [&](const std::string& game) {
        auto args = json::parse(R"({"profileId":"p1","installationPath":)" +
                                tallowbox::testing::json_quoted((dir / game).string()) + "}");
        return installation_slots(ipc::Payload::from_json(std::move(args).value()));
    };
    const auto first = slots_of("first");
    const auto linked = slots_of("second");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_NE(first.front(), linked.front());
    EXPECT_EQ(first.back(), linked.back());
}

// After a kill the game folder was moved on its drive. The start does not find the change's mods
// folder at the path its record names: it puts the profile's order back at once (the player may set
// it meanwhile) and keeps the rest of the record, the mods folder and the backup as the change left
// them; the next command at the new path settles it there, and it is gone: a link at the old path
// later brings back nothing to replay.
TEST(KenshiModsChange, AChangeIsSettledWhereItsModsFolderIsNow) {
    ChangeFixture f;
    write_file(f.target / "Dark.mod", "player's");
    write_file(f.mods_cfg, "first.mod\n");
    const auto players = folder_id(f.target);
    interrupt_after_renames(f, f.game, f.version("one", "Dark", 1, 10));
    const auto moved = f.dir / "moved";
    fs::rename(f.game, moved);
    auto left = touched(f, moved / "mods");
    left.order = "first.mod\n";
    left.profile_folder = {"mods.cfg"};
    {
        tallowbox::testing::LogCapture log;
        EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u);
        EXPECT_TRUE(log_holds(log, "waits until that folder is there again"));
    }
    EXPECT_EQ(touched(f, moved / "mods"), left);
    EXPECT_EQ(names_in(f.backups / "p1").size(), 1u);

    EXPECT_EQ(finish_interrupted_mod_changes_in(f.changes, moved / "mods"), 1u);
    EXPECT_EQ(folder_id(moved / "mods" / "Dark"), players);
    EXPECT_EQ(names_in(moved / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\n");
    EXPECT_FALSE(fs::exists(f.backups / "p1"));
    EXPECT_TRUE(record_files(f.changes).empty());

    ASSERT_TRUE(f.install(f.version("two", "Dark", 1, 10), moved));
    fs::create_directory_symlink(moved, f.game);
    EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u);
    EXPECT_EQ(read_file_text(moved / "mods" / "Dark" / "Dark.mod"), "two");
    EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\nDark.mod\n");
}

// A change killed after its renames, its game folder copied whole since (as Steam moves a game to
// another library): a copy holds the change's own folders under their names and a whole copy of its
// new Dark, which tell it as the change's only while the game folder is not where the record names
// it. A command on a copy then leaves it as it is; with the game folder gone, two copies cannot be
// told apart, and the record waits, each keeping what it holds, the change's folders beside mods/,
// where Kenshi does not load them, the log saying where; with one left, the change is undone there,
// the player's Dark back under its name.
TEST(KenshiModsChange, ACopyOfTheGameFolderIsTheChangesOnlyWhileNothingElseIs) {
    ChangeFixture f;
    write_file(f.target / "Dark.mod", "player's");
    write_file(f.mods_cfg, "first.mod\n");
    interrupt_after_renames(f, f.game, f.version("one", "Dark", 1, 10));
    const fs::path copies[] = {f.dir / "one", f.dir / "two"};
    for (const auto& copy : copies) {
        fs::copy(f.game, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    const auto held = contents_at(copies[0] / "mods");
    EXPECT_EQ(finish_interrupted_mod_changes_in(f.changes, copies[0] / "mods"), 0u);
    EXPECT_EQ(contents_at(copies[0] / "mods"), held);

    fs::remove_all(f.game);
    std::string set_aside;
    for (const auto& name : names_in(copies[0] / "mods")) {
        if (name != "Dark") set_aside = name;
    }
    {
        tallowbox::testing::LogCapture log;
        EXPECT_EQ(finish_interrupted_mod_changes(f.changes, copies), 0u);
        EXPECT_TRUE(log_holds(log, "which cannot be told apart: it waits, and each keeps them; they wait as " +
                                       (copies[0] / set_aside).string()));
    }
    for (const auto& copy : copies) {
        EXPECT_EQ(names_in(copy / "mods"), std::vector<std::string>{"Dark"}) << copy;
        EXPECT_EQ(read_file_text(copy / set_aside / "Dark.mod"), "player's") << copy;
    }
    EXPECT_EQ(record_files(f.changes).size(), 1u);

    fs::remove_all(copies[1]);
    EXPECT_EQ(finish_interrupted_mod_changes(f.changes, copies), 1u);
    EXPECT_EQ(names_in(copies[0] / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_EQ(read_file_text(copies[0] / "mods" / "Dark" / "Dark.mod"), "player's");
    EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\n");
    EXPECT_TRUE(record_files(f.changes).empty());
}

// The record of a change as the version before wrote it: no identities, each mod's private names
// made from the token.
std::string record_by_name(const fs::path& mods, const FolderId& id, const fs::path& mods_cfg,
                           const std::string& new_name, const std::string& kept_name,
                           const std::vector<std::pair<std::string, fs::path>>& replaced) {
    std::string text = "tallowbox mods change\n";
    auto add = [&](const std::string& field) {
        text += field;
        text += '\0';
    };
    for (const auto& field : {std::string("swap"), std::string("k1l2m3"), mods.string(), std::to_string(id.device),
                              std::to_string(id.inode), std::string("1"), mods_cfg.string(), std::string("1"), new_name,
                              kept_name, std::string("0"), std::to_string(replaced.size())}) {
        add(field);
    }
    for (const auto& [name, backup] : replaced) {
        add(name);
        add("1");
        add(backup.string());
    }
    return text;
}

// A record the version before left is still settled after an update, by names alone, and only
// against the mods folder it names: with another drive mounted where the library was it waits,
// touching nothing there (the profile's order, in the data folder, is put back at once); once the
// library is back its change is undone there. A folder whose new copy has taken the mod's name keeps
// it (by name it cannot be told from one put there since), its backup with it; one whose copy had
// not, gets the player's folder back and loses its backup; the profile's order is as before.
TEST(KenshiModsChange, ARecordOfTheVersionBeforeIsSettledByName) {
    ChangeFixture f;
    const auto mods = f.game / "mods";
    write_file(mods / "Dark" / "Dark.mod", "player's dark");
    write_file(mods / "Light" / "Light.mod", "player's light");
    write_file(f.mods_cfg, "old.mod\n");
    const auto dark_backup = f.backups / "p1" / "20261212T185940Z";
    const auto light_backup = f.backups / "p1" / "20261212T185940Z-2";
    write_file(dark_backup / "mods" / "Dark" / "Dark.mod", "player's dark");
    write_file(light_backup / "mods" / "Light" / "Light.mod", "player's light");
    // Dark's copy took its name; Light's stepped aside and waits for its copy.
    fs::rename(mods / "Dark", mods / ".tallowbox-old-k1l2m3-0");
    write_file(mods / "Dark" / "Dark.mod", "new dark");
    fs::rename(mods / "Light", mods / ".tallowbox-old-k1l2m3-1");
    write_file(mods / ".tallowbox-new-k1l2m3-1" / "Light.mod", "new light");
    fs::create_hard_link(f.mods_cfg, f.profiles / "p1" / ".tallowbox-tmp-bbbbbb");
    write_file(f.profiles / "p1" / "mods.cfg.new", "Dark.mod\nLight.mod\n");
    fs::rename(f.profiles / "p1" / "mods.cfg.new", f.mods_cfg);
    fs::create_directories(f.changes);
    write_file(f.changes / "k1l2m3",
               record_by_name(mods, *folder_id(mods), f.mods_cfg, ".tallowbox-tmp-aaaaaa", ".tallowbox-tmp-bbbbbb",
                              {{"Dark", dark_backup}, {"Light", light_backup}}));

    // Another drive, with a Kenshi of its own, is mounted where the library was.
    const auto library = f.dir / "library";
    fs::rename(f.game, library);
    tallowbox::testing::make_valid_kenshi(f.game);
    write_file(f.target / "Dark.mod", "another drive's");
    auto waiting = touched(f, library / "mods");
    waiting.order = "old.mod\n";
    waiting.profile_folder = {"mods.cfg"};
    EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u);
    EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "another drive's");
    EXPECT_EQ(touched(f, library / "mods"), waiting);

    fs::remove_all(f.game);
    fs::rename(library, f.game);
    fs::create_directory_symlink(f.game, f.dir / "link");
    EXPECT_EQ(finish_interrupted_mod_changes_in(f.changes, f.dir / "link" / "mods"), 1u);
    EXPECT_EQ(names_in(mods), (std::vector<std::string>{"Dark", "Light"}));
    EXPECT_EQ(read_file_text(mods / "Dark" / "Dark.mod"), "new dark");
    EXPECT_EQ(read_file_text(mods / "Light" / "Light.mod"), "player's light");
    EXPECT_EQ(read_file_text(f.mods_cfg), "old.mod\n");
    EXPECT_EQ(names_in(f.profiles / "p1"), std::vector<std::string>{"mods.cfg"});
    EXPECT_EQ(names_in(f.backups / "p1"), std::vector<std::string>{"20261212T185940Z"});
    EXPECT_TRUE(names_in(f.changes).empty());
}

// The record of the version before, which named each by its device and inode alone, as that
// version wrote it: the mods folder's identity two numbers, each other one "device:inode".
void write_record_of_numbers(const fs::path& record, ModsChangeJournal journal) {
    auto number_alone = [](std::optional<EntryIdentity>& id) {
        if (!id) return;
        const auto node = id->node;
        id = EntryIdentity{};
        id->node = node;
    };
    for (auto* swap : {&*journal.profile, &journal.mods.front().folder}) {
        number_alone(swap->fresh_id);
        number_alone(swap->kept_id);
    }
    journal.mods.front().backup.reset();
    const auto folder = journal.mods_folder_id.node;
    journal.mods_folder_id = EntryIdentity{};
    journal.mods_folder_id.node = folder;
    ASSERT_TRUE(write_mods_change_journal(record, journal));
    auto text = read_file_text(record);
    const std::string header = "tallowbox mods change, by lasting identity\n";
    const auto field = [](const std::string& value) { return value + std::string(1, '\0'); };
    const auto one_field = field(journal.mods_folder.string()) + field(folder_id_text(folder));
    const auto two_fields = field(journal.mods_folder.string()) + field(std::to_string(folder.device)) +
                            field(std::to_string(folder.inode));
    ASSERT_TRUE(text.starts_with(header));
    ASSERT_NE(text.find(one_field), std::string::npos);
    text.replace(text.find(one_field), one_field.size(), two_fields);
    write_file(record, "tallowbox mods change, by identity\n" + text.substr(header.size()));
}

// A change left under way, its record as the version before wrote it (identities without a file
// system id), then the drive mounted again under another device number: the start tells the mods
// folder and the change's folders by their birth times and generations and undoes the change there;
// one that named its mods folder by number alone finds it by the change's own folders in it.
TEST(KenshiModsChange, ARecordOfTheVersionBeforeIsSettledAfterTheDriveIsNumberedAnew) {
    for (const bool numbers_alone : {false, true}) {
        const std::string what = numbers_alone ? "numbers alone" : "birth times and generations";
        tallowbox::testing::RemountedDrive drive(tallowbox::testing::RemountedDrive::Kind::kLastingId);
        ChangeFixture f;
        write_file(f.target / "Dark.mod", "player's");
        write_file(f.mods_cfg, "first.mod\n");
        interrupt_after_renames(f, f.game, f.version("one", "Dark", 1, 10));
        const auto records = record_files(f.changes);
        ASSERT_EQ(records.size(), 1u) << what;
        auto journal = read_mods_change_journal(records.front());
        ASSERT_TRUE(journal && journal->profile && journal->mods.size() == 1) << what;
        if (!journal->mods_folder_id.born || !journal->mods_folder_id.generation) {
            GTEST_SKIP() << "this file system keeps no birth time or no generation";
        }
        auto as_before = [](std::optional<EntryIdentity>& id) {
            if (id) id->file_system.reset();
        };
        for (auto* swap : {&*journal->profile, &journal->mods.front().folder, &*journal->mods.front().backup}) {
            as_before(swap->fresh_id);
            as_before(swap->kept_id);
        }
        journal->mods_folder_id.file_system.reset();
        if (numbers_alone) {
            const auto node = journal->mods_folder_id.node;
            journal->mods_folder_id = EntryIdentity{};
            journal->mods_folder_id.node = node;
        }
        ASSERT_TRUE(write_mods_change_journal(records.front(), *journal)) << what;
        drive.mount_again();

        EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 1u) << what;
        EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"}) << what;
        EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "player's") << what;
        EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\n") << what;
        EXPECT_TRUE(record_files(f.changes).empty()) << what;
    }
}

// A change left under way waits while its game folder is moved; meanwhile the player replaces the
// mod's folder by hand and saves the profile's order, and the numbers the record names are handed
// to the new folder and the new file (ext4 gives a freed inode number to the next one made; here
// the record is given their numbers). The command at the new path takes neither for the change's
// own: the player's new folder and order stay. The folder the change set aside goes, since the
// change's backup holds it whole and stays. So too with a record of the version before, which named
// each by its number alone: what it names was born before it was last written, and the player's
// were born after; naming no backup, it keeps the folder set aside, whole, with its record, until
// the name is free.
TEST(KenshiModsChange, AWaitingRecordTakesNothingMadeSinceUnderItsNumbersForItsOwn) {
    for (const bool numbers_alone : {false, true}) {
        const std::string what = numbers_alone ? "a record of numbers alone" : "a record of lasting identities";
        ChangeFixture f;
        write_file(f.target / "Dark.mod", "player's");
        write_file(f.mods_cfg, "first.mod\n");
        const auto players = folder_id(f.target);
        interrupt_after_renames(f, f.game, f.version("one", "Dark", 1, 10));
        const auto records = record_files(f.changes);
        ASSERT_EQ(records.size(), 1u) << what;
        const auto written = fs::last_write_time(records.front());
        const auto moved = f.dir / "moved";
        fs::rename(f.game, moved);
        // The player's come later than the record, as told by their birth times (a coarse clock gives
        // one tick to all that is made within it).
        const auto record_born = known_identity(records.front())->born;
        while (record_born && known_identity(f.dir / "probe").value_or(EntryIdentity{}).born <= record_born) {
            fs::remove(f.dir / "probe");
            write_file(f.dir / "probe", "");
        }

        fs::remove_all(moved / "mods" / "Dark");
        write_file(moved / "mods" / "Dark" / "Dark.mod", "by hand");
        write_file(moved / "mods" / "Dark" / "notes.txt", "mine");
        write_file(f.dir / "saving", "mine.mod\n");
        fs::rename(f.dir / "saving", f.mods_cfg);
        auto journal = read_mods_change_journal(records.front());
        ASSERT_TRUE(journal && journal->profile && journal->mods.size() == 1) << what;
        journal->mods.front().folder.fresh_id->node = *folder_id(moved / "mods" / "Dark");
        journal->profile->fresh_id->node = known_identity(f.mods_cfg)->node;
        if (numbers_alone) {
            write_record_of_numbers(records.front(), *journal);
            fs::last_write_time(records.front(), written);
        } else {
            ASSERT_TRUE(write_mods_change_journal(records.front(), *journal)) << what;
        }

        {
            tallowbox::testing::LogCapture log;
            EXPECT_EQ(finish_interrupted_mod_changes_in(f.changes, moved / "mods"), numbers_alone ? 0u : 1u) << what;
            EXPECT_TRUE(
                log_holds(log, numbers_alone ? "holds one this change did not make" : "holds a folder put there since"))
                << what;
        }
        EXPECT_EQ(contents_at(moved / "mods" / "Dark"),
                  (std::map<std::string, std::string>{{"Dark.mod", "by hand"}, {"notes.txt", "mine"}}))
            << what;
        EXPECT_EQ(read_file_text(f.mods_cfg), "mine.mod\n") << what;
        EXPECT_EQ(names_in(f.profiles / "p1"), std::vector<std::string>{"mods.cfg"}) << what;
        if (numbers_alone) {
            // It waits beside the mods folder, where Kenshi does not load it.
            const auto aside = moved / journal->mods.front().folder.kept;
            EXPECT_EQ(names_in(moved / "mods"), std::vector<std::string>{"Dark"}) << what;
            EXPECT_EQ(folder_id(aside), players) << what;
            EXPECT_EQ(read_file_text(aside / "Dark.mod"), "player's") << what;
            EXPECT_EQ(record_files(f.changes), records) << what;
        } else {
            EXPECT_EQ(names_in(moved / "mods"), std::vector<std::string>{"Dark"}) << what;
            EXPECT_EQ(read_file_text(f.backups / "p1" / "20261212T185940Z" / "mods" / "Dark" / "Dark.mod"), "player's")
                << what;
            EXPECT_TRUE(record_files(f.changes).empty()) << what;
        }
    }
}

// A change of Dark stopped while the player's folder was set aside (being undone, or done already),
// then the player put a folder of their own under the name by hand. The next start leaves the
// player's folder be and, since the change's backup holds the one set aside whole, removes the
// set-aside and the change's new copy, keeps that backup as its only copy, drops the record and says
// so once. A kill at any point of that settling leaves the player's folder and the backup whole, and
// a set-aside the record still names whole, so that a name freed meanwhile could only get it back
// whole; the start after settles the rest, as it does when the set-aside could not be removed. A
// change done names its set-aside as going, no longer as the mod's: it goes, and nothing is said of
// the name.
TEST(KenshiModsChange, AFolderPutUnderTheNameSinceStaysAndTheOneSetAsideIsKeptInItsBackup) {
    struct Case {
        std::string what;
        void (*stop)(ChangeFixture& f, const fs::path& source);
        ModsChangePhase phase;
        bool new_copy_private;  // the change's new copy still under its private name
        std::string order;      // the profile's, once settled
        bool going;             // the record names the set-aside as going, no longer as the mod's
    };
    const Case cases[] = {
        {"undoing", [](ChangeFixture& f, const fs::path& source) { interrupt_after_renames(f, f.game, source); },
         ModsChangePhase::kSwap, false, "first.mod\n", false},
        {"done",
         [](ChangeFixture& f, const fs::path& source) {
             ScopedFsFault removal(FsStep::kRemove, f.game / "mods", std::errc::io_error);
             ASSERT_TRUE(f.install(source, f.game));
         },
         ModsChangePhase::kDone, false, "first.mod\nDark.mod\n", true},
        {"just after the set-aside",
         [](ChangeFixture& f, const fs::path& source) {
             // A rename within the folder meets the fault at both its ends: only the set-aside goes through.
             ScopedFsFault renames(FsStep::kRename, f.game / "mods", std::errc::io_error, 2);
             ASSERT_FALSE(f.install(source, f.game));
         },
         ModsChangePhase::kSwap, true, "first.mod\n", false},
    };
    const std::map<std::string, std::string> replaced{{"Dark.mod", "player's"}};
    const std::map<std::string, std::string> by_hand{{"Dark.mod", "by hand"}, {"notes.txt", "mine"}};
    for (const auto& c : cases) {
        ChangeFixture f;
        const auto source = f.version("new", "Dark", 2, 10);
        const auto backup = f.backups / "p1" / "20261212T185940Z" / "mods" / "Dark";
        std::optional<FolderId> players;
        const auto arrange = [&] {
            for (const auto& folder : {f.game / "mods", f.backups, f.profiles}) fs::remove_all(folder);
            write_file(f.target / "Dark.mod", "player's");
            write_file(f.mods_cfg, "first.mod\n");
            c.stop(f, source);
            fs::remove_all(f.target);
            write_file(f.target / "Dark.mod", "by hand");
            write_file(f.target / "notes.txt", "mine");
            players = folder_id(f.target);
        };
        // The record, while it still names Dark's change.
        const auto naming_dark = [&]() -> std::optional<ModsChangeJournal> {
            const auto records = record_files(f.changes);
            if (records.size() != 1) return std::nullopt;
            auto journal = read_mods_change_journal(records.front());
            if (!journal || journal->mods.empty()) return std::nullopt;
            return journal;
        };
        arrange();
        if (HasFatalFailure()) return;
        {
            const auto records = record_files(f.changes);
            ASSERT_EQ(records.size(), 1u) << c.what;
            const auto journal = read_mods_change_journal(records.front());
            ASSERT_TRUE(journal && journal->phase == c.phase) << c.what;
            ASSERT_EQ(journal->mods.size(), c.going ? 0u : 1u) << c.what;
            if (c.going) {
                EXPECT_EQ(contents_at(f.game / "mods" / journal->leftovers.front()), replaced) << c.what;
            } else {
                const auto& names = journal->mods.front().folder;
                EXPECT_EQ(contents_at(f.game / "mods" / names.kept), replaced) << c.what;
                EXPECT_EQ(fs::exists(f.game / "mods" / names.fresh), c.new_copy_private) << c.what;
            }
        }
        const int kills = tallowbox::testing::kill_at_every_file_step(
            f.dir.path(), [&] { finish_interrupted_mod_changes(f.changes); },
            [&](const tallowbox::testing::KillPoint& point) {
                const std::string what = c.what + ", " + point.describe();
                EXPECT_EQ(contents_at(f.target), by_hand) << what;
                EXPECT_EQ(contents_at(backup), replaced) << what;
                const auto named = naming_dark();
                if (named) {
                    const auto aside = f.game / "mods" / named->mods.front().folder.kept;
                    EXPECT_TRUE(!fs::exists(aside) || contents_at(aside) == replaced) << what;
                }
                {
                    tallowbox::testing::LogCapture log;
                    finish_interrupted_mod_changes(f.changes);
                    EXPECT_EQ(log_holds(log,
                                        "holds a folder put there since, which stays; the one it replaced is "
                                        "kept in the backup"),
                              named.has_value())
                        << what;
                }
                EXPECT_EQ(folder_id(f.target), players) << what;
                EXPECT_EQ(contents_at(f.target), by_hand) << what;
                EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"}) << what;
                EXPECT_EQ(contents_at(backup), replaced) << what;
                EXPECT_EQ(read_file_text(f.mods_cfg), c.order) << what;
                EXPECT_EQ(names_in(f.profiles / "p1"), std::vector<std::string>{"mods.cfg"}) << what;
                EXPECT_TRUE(record_files(f.changes).empty()) << what;
                {
                    tallowbox::testing::LogCapture log;
                    EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u) << what;
                    EXPECT_TRUE(log.records().empty()) << what;
                }
                arrange();
            });
        EXPECT_GT(kills, 0) << c.what;

        // A set-aside folder that cannot be removed keeps the record, and the next start removes it.
        {
            ScopedFsFault removal(FsStep::kRemove, f.game / "mods", std::errc::io_error);
            EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u) << c.what;
        }
        EXPECT_EQ(record_files(f.changes).size(), 1u) << c.what;
        EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 1u) << c.what;
        EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"}) << c.what;
        EXPECT_EQ(contents_at(backup), replaced) << c.what;
    }
}

// The player's Dark as some archives unpack it: a sub-folder that may not be written.
void write_players_dark(const ChangeFixture& f) {
    write_file(f.target / "Dark.mod", "player's");
    write_file(f.target / "data" / "notes.txt", "notes");
    write_file(f.target / "data" / "tex.dds", "tex");
    fs::permissions(f.target / "data", fs::perms(0555));
}

const std::map<std::string, std::string> kPlayersDark{
    {"Dark.mod", "player's"}, {"data", "<folder>"}, {"data/notes.txt", "notes"}, {"data/tex.dds", "tex"}};

// Tallowbox runs as the player, an ordinary user, and the player's Dark holds a sub-folder that may
// not be written. An install replacing Dark removes the folder it set aside whole, its folders made
// writable first (its copy is in the backup). Where that removal fails all the same, the install
// still answers ok, the log says what stays and why, and the next command on that game, or the next
// start, removes it: Kenshi never finds two Dark.mod in mods/.
TEST(KenshiModsChange, AFolderSetAsideWithAReadOnlySubFolderLeavesTheModsFolder) {
    enum class Retry { kNone, kNextCommand, kNextStart };
    struct Case {
        std::string what;
        Retry retry;
        std::string seen;
        std::vector<std::string> mods;
    };
    const std::string stays = "ok; 2 in mods; said what stays and why";
    const Case cases[] = {
        {"removed at once", Retry::kNone, "ok; 1 in mods", {"Dark"}},
        {"removed at the next command", Retry::kNextCommand, stays + "; next ok", {"Dark", "Light"}},
        {"removed at the next start", Retry::kNextStart, stays, {"Dark"}},
    };
    for (const auto& c : cases) {
        ChangeFixture f;
        write_players_dark(f);
        write_file(f.mods_cfg, "first.mod\n");
        const auto source = f.version("new", "Dark", 1, 10);
        const auto light = f.version("light", "Light", 1, 10);
        const auto seen = tallowbox::testing::as_ordinary_user(f.dir.path(), [&] {
            std::string report;
            {
                tallowbox::testing::LogCapture log;
                std::optional<ScopedFsFault> failing;
                if (c.retry != Retry::kNone) {
                    failing.emplace(FsStep::kRemove, f.game / "mods", std::errc::permission_denied);
                }
                report += f.install(source, f.game) ? "ok" : "failed";
                report += "; " + std::to_string(names_in(f.game / "mods").size()) + " in mods";
                if (log_holds(log,
                              ", a folder the change set aside, stays: it could not be removed (Permission "
                              "denied). It is tried again at the next command on that game and at the next "
                              "start.")) {
                    report += "; said what stays and why";
                }
            }
            if (c.retry == Retry::kNextCommand) report += f.install(light, f.game) ? "; next ok" : "; next failed";
            if (c.retry == Retry::kNextStart) finish_interrupted_mod_changes(f.changes);
            return report;
        });
        ASSERT_TRUE(seen) << c.what;
        EXPECT_EQ(*seen, c.seen) << c.what;
        EXPECT_EQ(names_in(f.game / "mods"), c.mods) << c.what;
        EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "new") << c.what;
        EXPECT_EQ(contents_at(f.backups / "p1" / "20261212T185940Z" / "mods" / "Dark"), kPlayersDark) << c.what;
        EXPECT_TRUE(record_files(f.changes).empty()) << c.what;
    }
}

// An install whose profile's order cannot take its place puts its change back; where its new copy of
// Dark, taken out of the name, cannot be removed then, the record keeps naming it and the answer says
// so, and the next start removes it: no private folder is forgotten in mods/, where Kenshi loads it.
TEST(KenshiModsChange, ANewCopyThatCouldNotBeRemovedIsTriedAgain) {
    ChangeFixture f;
    write_file(f.target / "Dark.mod", "player's");
    write_file(f.mods_cfg, "first.mod\n");
    const auto players = folder_id(f.target);
    {
        ScopedFsFault profile(FsStep::kRename, f.mods_cfg.parent_path(), std::errc::io_error);
        ScopedFsFault removal(FsStep::kRemove, f.game / "mods", std::errc::io_error);
        auto installed = f.install(f.version("new", "Dark", 1, 10), f.game);
        ASSERT_FALSE(installed);
        EXPECT_NE(installed.error().message.find("It is tried again at the next command on that game and at the "
                                                 "next start."),
                  std::string::npos)
            << installed.error().message;
    }
    EXPECT_EQ(folder_id(f.target), players);
    EXPECT_EQ(names_in(f.game / "mods").size(), 2u);
    EXPECT_EQ(record_files(f.changes).size(), 1u);

    EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 1u);
    EXPECT_EQ(folder_id(f.target), players);
    EXPECT_EQ(names_in(f.game / "mods"), std::vector<std::string>{"Dark"});
    EXPECT_EQ(read_file_text(f.mods_cfg), "first.mod\n");
    EXPECT_TRUE(record_files(f.changes).empty());
}

// An install replacing the player's Dark killed at every file step in the mods folder, then the
// player deleting mods/Dark by hand, then a start: the folder the change set aside, once its removal
// has begun, never gets the name back, and what is left of it goes. Dark is then missing or the
// player's folder whole, and nothing private is left where Kenshi loads every folder.
TEST(KenshiModsChange, AFolderSetAsideWhoseRemovalBeganNeverGetsTheNameBack) {
    ChangeFixture f;
    const auto source = f.version("new", "Dark", 2, 10);
    const auto arrange = [&] {
        for (const auto& folder : {f.game / "mods", f.backups, f.profiles}) fs::remove_all(folder);
        write_players_dark(f);
        write_file(f.mods_cfg, "first.mod\n");
    };
    arrange();
    int half_removed = 0;
    const int kills = tallowbox::testing::kill_at_every_file_step(
        f.game / "mods", [&] { (void)f.install(source, f.game); },
        [&](const tallowbox::testing::KillPoint& point) {
            const std::string what = point.describe();
            for (const auto& name : names_in(f.game / "mods")) {
                if (name.starts_with(".tallowbox-old-") && contents_at(f.game / "mods" / name) != kPlayersDark) {
                    ++half_removed;
                }
            }
            fs::remove_all(f.target);
            finish_interrupted_mod_changes(f.changes);
            EXPECT_TRUE(!fs::exists(f.target) || contents_at(f.target) == kPlayersDark) << what;
            EXPECT_TRUE(only_public_names(f.game / "mods")) << what;
            EXPECT_TRUE(record_files(f.changes).empty()) << what;
            arrange();
        });
    EXPECT_GT(kills, 0);
    EXPECT_GT(half_removed, 0);
}

// A record of the version that named nothing by identity, left with its copy under the mod's name
// and the player's folder set aside, and no backup of it: by name the folder under the mod's name
// cannot be told from one put there since, so the put-back keeps both, the player's folder set aside
// whole beside the mods folder, where Kenshi does not load it, its record with it, until the name is
// free; then it gets its name back, wherever the game folder is reached from.
TEST(KenshiModsChange, ARecordOfTheVersionBeforeKeepsTheOnlyCopyOfAFolderSetAside) {
    ChangeFixture f;
    const auto mods = f.game / "mods";
    write_file(f.target / "Dark.mod", "player's");
    const auto players = folder_id(f.target);
    fs::rename(f.target, mods / ".tallowbox-old-k1l2m3-0");
    write_file(f.target / "Dark.mod", "new");
    fs::create_directories(f.changes);
    write_file(f.changes / "k1l2m3", record_by_name(mods, *folder_id(mods), f.mods_cfg, "", "", {{"Dark", ""}}));

    {
        tallowbox::testing::LogCapture log;
        EXPECT_EQ(finish_interrupted_mod_changes(f.changes), 0u);
        EXPECT_TRUE(log_holds(log, "waits as " + (f.game / ".tallowbox-old-k1l2m3-0").string()));
    }
    EXPECT_EQ(read_file_text(f.target / "Dark.mod"), "new");
    EXPECT_EQ(names_in(mods), std::vector<std::string>{"Dark"});
    EXPECT_EQ(folder_id(f.game / ".tallowbox-old-k1l2m3-0"), players);
    EXPECT_EQ(record_files(f.changes).size(), 1u);

    fs::remove_all(f.target);
    fs::create_directory_symlink(f.game, f.dir / "link");
    EXPECT_EQ(finish_interrupted_mod_changes_in(f.changes, f.dir / "link" / "mods"), 1u);
    EXPECT_EQ(folder_id(f.target), players);
    EXPECT_EQ(names_in(mods), std::vector<std::string>{"Dark"});
    EXPECT_FALSE(fs::exists(f.game / ".tallowbox-old-k1l2m3-0"));
    EXPECT_TRUE(record_files(f.changes).empty());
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
