#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "app/app_storage.h"
#include "app/temporary_folders.h"
#include "core/files/fs_error.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/private_names.h"
#include "core/files/recorded_change.h"
#include "core/files/replace_folder.h"
#include "kenshi/backup_leftovers.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "kenshi/mods/pack_apply.h"
#include "kenshi/profiles/profile_order_change.h"
#include "platform/services.h"
#include "support/change_walks.h"
#include "support/fake_clock.h"
#include "support/file_step_kills.h"
#include "support/kenshi_fixture.h"
#include "support/loop_drive.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::Contents;
using tallowbox::testing::contents_at;
using tallowbox::testing::WalkDrive;
using tallowbox::testing::write_file;

// What a record of a mods change says, its identities left out.
std::string what_it_says(const ModsChangeJournal& journal) {
    std::string said = "phase " + std::to_string(static_cast<int>(journal.phase)) +
                       (journal.made_folder ? ", made the backups folder" : "") + ", " +
                       std::to_string(journal.leftovers.size()) + " to remove";
    if (journal.profile) said += journal.profile->fresh_id ? ", the profile's new file named" : ", the profile's";
    for (const auto& mod : journal.mods) {
        said += "; " + mod.folder.target.string() + (mod.folder.fresh_id ? ", its copy named" : "") +
                (mod.backup ? ", backed up" : "");
    }
    return said;
}

// A mod folder install over the player's Dark, its module joining the profile's load order; or a pack
// of two mods over the player's A and B, its load order replacing the profile's.
enum class WalkedCommand { kInstall, kPack };

struct WalkedCase {
    WalkedCommand command;
    WalkDrive drive;
    std::string what() const {
        return std::string(command == WalkedCommand::kInstall ? "a mod folder install" : "a pack apply") + " on " +
               tallowbox::testing::drive_name(drive);
    }
};

// The game folder and the data folder on the walk's drive; the downloads the commands copy from beside
// it, on the test folder's drive, whose steps are not the change's.
class ModsChangeWalkWorld {
public:
    explicit ModsChangeWalkWorld(const WalkedCase& c)
        : c_(c), drive_(tallowbox::testing::mount_walk_drive(c.drive, dir_ / "drive")) {
        if (!unavailable().empty()) return;
        storage_ = make_app_storage(world() / "data");
        tallowbox::testing::make_valid_kenshi(game());
        for (const std::string name : {"Dark", "A", "B"}) {
            write_file(game() / "mods" / name / (name + ".mod"), "the player's " + name);
        }
        write_file(downloads() / "Dark/Dark.mod", "the new Dark");
        write_file(downloads() / "Dark/data/part", "the new Dark's part");
        for (const std::string name : {"A", "B"}) {
            write_file(downloads() / "pack" / name / (name + ".mod"), "the new " + name);
            write_file(downloads() / "pack" / name / "data/part", "the new " + name + "'s part");
        }
        write_file(downloads() / "pack/mods.cfg", "B.mod\nA.mod\n");
        write_file(mods_cfg(), "first.mod\n");
        // As any earlier change of a mods folder leaves it.
        fs::create_directories(changes());
    }

    // Empty when the drive is there; else why not.
    std::string unavailable() const { return drive_ ? drive_->unavailable() : std::string(); }
    fs::path world() const { return drive_ ? drive_->root() / "world" : dir_ / "world"; }
    fs::path game() const { return world() / "game"; }
    fs::path changes() const { return kenshi_mod_changes_dir(backups()); }

    // "ok", or the code and message answered. The clock stands at one moment for every run, so each
    // backup takes the same stamp folder.
    std::string run() const {
        clock_.time = sys_days{2026y / 12 / 12} + 18h + 59min + 40s;
        const auto answer = [](const auto& result) {
            return result ? std::string("ok") : std::string(result.error().code) + ": " + result.error().message;
        };
        if (c_.command == WalkedCommand::kInstall) {
            return answer(install_kenshi_mod_folder(profiles(), backups(), "p1", game(), downloads() / "Dark"));
        }
        return answer(apply_kenshi_pack_folder(profiles(), backups(), "p1", game(), downloads() / "pack"));
    }

    // What app start-up does for Kenshi, in its order: the changes a kill or a failure left ended where
    // their game folder is, then the sweeps of what is left under private names. (Play's and Valheim's
    // parts have nothing here.)
    void start_up() const {
        const auto started = fs::file_time_type::clock::now();
        const fs::path games[] = {game()};
        (void)finish_interrupted_mod_changes(changes(), games);
        (void)finish_interrupted_mod_swaps(kenshi_mod_swaps_dir(backups()));
        (void)settle_interrupted_profile_orders(profiles(), started);
        (void)remove_empty_backups(backups());
        auto replacements = replacement_folders(*storage_);
        std::erase_if(replacements, recorded_change_unsettled);
        (void)remove_leftover_replacements(replacements, started);
        (void)remove_leftover_temporaries(temporary_folders(*storage_), started);
        (void)remove_our_leftover_temporaries(game_temporary_folders(*storage_, games), started);
    }

    // Everything in the world: the mods folder, the profile's mods.cfg and the backups as the player
    // sees them, and whatever is left under a private name. A record of a change under way is the
    // change's own entry as much as those, so it is shown under one too.
    Contents state() const {
        Contents held;
        const auto records = changes().lexically_relative(world()).string() + "/";
        for (const auto& [path, bytes] : contents_at(world())) {
            const bool record = path.starts_with(records);
            held[record ? records + std::string(kPrivateNamePrefix) + "record-" + path.substr(records.size()) : path] =
                bytes;
        }
        return held;
    }

    bool record_left() const { return !record_files(changes()).empty(); }

    // What the settling of a kill's record goes by: what the record says (not the identities it names,
    // which differ from run to run) and the names in the folders the change works in, its token and a
    // temporary's random part alike. A private folder's bytes are not among them: the settling removes
    // it whole however far its copy got. A record of a phase walked_once goes by its phase alone.
    Contents left_to_settle() const {
        Contents left;
        std::string token;
        for (const auto& record : record_files(changes())) {
            const auto journal = read_mods_change_journal(record);
            if (journal && walked_once(journal->phase)) {
                return {{"record", "phase " + std::to_string(static_cast<int>(journal->phase))}};
            }
            if (journal) token = journal->token;
            left["record"] = journal ? what_it_says(*journal) : "unreadable";
        }
        for (const auto& folder : {game(), game() / "mods", profiles() / "p1", backups(), backups() / "p1"}) {
            for (auto name : tallowbox::testing::names_in(folder)) {
                if (const auto at = name.find(token); !token.empty() && at != std::string::npos) {
                    name.replace(at, token.size(), "T");
                }
                if (name.starts_with(kTemporaryNamePrefix)) {
                    name.replace(kTemporaryNamePrefix.size(), kTemporaryNameRandomLength, "T");
                }
                left[folder.lexically_relative(world()) / name] = "";
            }
        }
        return left;
    }

    // Whether the settlings of records of `phase` prove nothing one of them does not, so only the first
    // is walked. Past the commit, the settling removes what the change set aside, and that of each later
    // record is the tail of the first's. On the drives that make no exchanges only the swaps take
    // another form: before them the settling only removes the change's private entries, as on the
    // test folder's drive. A pack's swaps there have their settlings walked by
    // KenshiModsChangeKilledTwice.APackAppliedAgainEndsWhollyUndoneOrDone.
    bool walked_once(ModsChangePhase phase) const {
        if (phase == ModsChangePhase::kDone) return true;
        if (c_.drive != WalkDrive::kTestFolder) return phase == ModsChangePhase::kStage;
        return c_.command == WalkedCommand::kPack && phase == ModsChangePhase::kSwap;
    }

    tallowbox::testing::WalkedChange walked() const {
        return {c_.what(),
                world(),
                [this] { return run(); },
                [this] { start_up(); },
                [this] { return state(); },
                [](const std::string& answer) { return answer.find("at the next start") != std::string::npos; },
                [this](FsStep step, const fs::path& path) {
                    return step == FsStep::kRename && path.parent_path() == changes();
                },
                [this] { return record_left(); },
                {},
                {},
                // The folders a done change set aside go before its answer; one that cannot go yet
                // waits, with its record, for the next command on the game or the next start.
                true,
                [this] { return left_to_settle(); }};
    }

private:
    fs::path profiles() const { return storage_->kenshi.profiles_dir; }
    fs::path backups() const { return storage_->kenshi.backups_dir; }
    fs::path mods_cfg() const { return profiles() / "p1/mods.cfg"; }
    fs::path downloads() const { return dir_ / "downloads"; }

    WalkedCase c_;
    tallowbox::testing::TempDir dir_;
    std::unique_ptr<tallowbox::testing::LoopDrive> drive_;
    std::unique_ptr<AppStorage> storage_;
    tallowbox::testing::FakeClock clock_;
    platform::ScopedPlatform scoped_{{.clock = &clock_}};
};

// A walk of one command, given its world, the world kept to put back, and the world as the command
// leaves it and as it was before.
using CommandWalk = std::function<void(const ModsChangeWalkWorld& w, const tallowbox::testing::KeptFolder& start,
                                       const Contents& before, const Contents& after)>;

void walk_each_command(WalkDrive drive, std::span<const WalkedCommand> commands, const CommandWalk& walk) {
    for (auto command : commands) {
        const WalkedCase c{command, drive};
        const ModsChangeWalkWorld w(c);
        if (!w.unavailable().empty()) GTEST_SKIP() << w.unavailable();
        const tallowbox::testing::KeptFolder start(w.world());
        const auto before = w.state();
        ASSERT_EQ(w.run(), "ok") << c.what();
        const auto after = w.state();
        EXPECT_NE(before, after) << c.what();
        start.put_back();
        walk(w, start, before, after);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

const WalkedCommand kWalkedCommands[] = {WalkedCommand::kInstall, WalkedCommand::kPack};
const WalkedCommand kInstallOnly[] = {WalkedCommand::kInstall};
const std::errc kFullOrFailingDisk[] = {std::errc::no_space_on_device, std::errc::io_error};
const std::errc kFailingDisk[] = {std::errc::io_error};

// Every file step of a mod folder install and of a pack apply failing as a failing disk makes it fail
// (a full disk, EIO), from each of its steps of that kind on, reads and syncs included: an ok answer
// leaves the new versions in place, the load order changed and the player's folders in the backups;
// one that says the change was made but may not be on the disk leaves that too, as the player sees it,
// and so does the start after it; one that says a start must finish putting it back leaves the world
// as it was once a start has run; any other failure leaves it as it was at once.
TEST(KenshiModsChangeOnAFailingDisk, EachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep steps[] = {FsStep::kCreateDir, FsStep::kLink,   FsStep::kCopy,       FsStep::kOpen,
                            FsStep::kRead,      FsStep::kWrite,  FsStep::kSync,       FsStep::kRename,
                            FsStep::kList,      FsStep::kRemove, FsStep::kSyncFolder, FsStep::kSyncDrive};
    walk_each_command(
        WalkDrive::kTestFolder, kWalkedCommands,
        [&](const ModsChangeWalkWorld& w, const tallowbox::testing::KeptFolder& start, const Contents& before,
            const Contents& after) { walk_failing_disk(w.walked(), start, before, after, steps, kFullOrFailingDisk); });
}

// The same on the drives that make no exchanges, for the steps whose form the drive changes: a folder
// stepping aside and the new one taking its name by two renames, the profile's old file kept by a link
// (NTFS) or a copy (exFAT, where each entry is synced on its own), and what a file is, told by its
// bytes. The install alone: those forms are a swap's, which its one folder and one file take; a pack
// takes the same steps for each of its mods, and puts a folder swapped in back as the install does when
// its profile's file fails after its folder.
TEST(KenshiModsChangeOnAFailingDisk, OnExfatAndNtfsEachStepFailingEndsWhollyBeforeOrAfterAndTheAnswerSaysWhich) {
    const FsStep on_exfat[] = {FsStep::kLink,   FsStep::kCopy,   FsStep::kRead,      FsStep::kSync,
                               FsStep::kRename, FsStep::kRemove, FsStep::kSyncFolder};
    const FsStep on_ntfs[] = {FsStep::kLink, FsStep::kRead, FsStep::kRename, FsStep::kRemove, FsStep::kSyncFolder};
    for (const auto& drive_and_steps : {std::pair{WalkDrive::kExfat, std::span<const FsStep>(on_exfat)},
                                        std::pair{WalkDrive::kNtfs, std::span<const FsStep>(on_ntfs)}}) {
        // Named apart, not bound: clang 14 cannot capture a structured binding.
        const auto drive = drive_and_steps.first;
        const auto steps = drive_and_steps.second;
        walk_each_command(
            drive, kInstallOnly,
            [&](const ModsChangeWalkWorld& w, const tallowbox::testing::KeptFolder& start, const Contents& before,
                const Contents& after) { walk_failing_disk(w.walked(), start, before, after, steps, kFailingDisk); });
    }
}

// A mod folder install and a pack apply killed before each of their steps from their record on; where
// that leaves a record for the next start that no point before left, that start's settling killed
// before each of its own steps in turn; then a start that settles it. Each ends with the world wholly
// as before or wholly as after, and nothing private left in it.
void walk_commands_killed_twice(WalkDrive drive, std::span<const WalkedCommand> commands) {
    walk_each_command(drive, commands,
                      [&](const ModsChangeWalkWorld& w, const tallowbox::testing::KeptFolder& start,
                          const Contents& before, const Contents& after) {
                          EXPECT_GT(tallowbox::testing::walk_killed_twice(w.walked(), start, before, after), 1);
                      });
}

TEST(KenshiModsChangeKilledTwice, AnInstallOrAPackKilledThenItsSettlingKilledEndsWhollyBeforeOrAfter) {
    walk_commands_killed_twice(WalkDrive::kTestFolder, kWalkedCommands);
}

// The same on the drives that make no exchanges, the install alone, as above.
TEST(KenshiModsChangeKilledTwice, OnExfatAndNtfsAnInstallKilledThenItsSettlingKilledEndsWhollyBeforeOrAfter) {
    walk_commands_killed_twice(WalkDrive::kExfat, kInstallOnly);
    walk_commands_killed_twice(WalkDrive::kNtfs, kInstallOnly);
}

}  // namespace
}  // namespace tallowbox::kenshi
