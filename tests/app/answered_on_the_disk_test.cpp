#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/app_storage.h"
#include "app/publishing_commands.h"
#include "core/files/replace_folder.h"
#include "core/files/tree_sync.h"
#include "core/files/unsynced_change.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/pack_apply.h"
#include "support/fs_step_log.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_import.h"
#include "valheim/packs/pack_install.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::contents_at;
using testing::FsStepEvent;
using testing::RenameEvent;
using testing::write_file;

// "ok", or the failure's code.
template <typename T>
std::string answer_of(const Result<T>& result) {
    return result ? std::string("ok") : std::string(result.error().code);
}

// A change that copies whole folders and swaps them in, in a world of its own under `root`.
struct FolderChange {
    const char* what;
    void (*arrange)(const fs::path& root);
    std::string (*run)(const fs::path& root);
    std::vector<fs::path> swapped;  // below `root`: the names the swap gives the new copies
    fs::path backups;               // below `root`: where the change keeps its backups, if it does
    fs::path players;               // below `root`: what a failed change leaves as it was
    const char* failure;            // the code a failed wait for the disk answers
    fs::path source;                // below `root`: the folder the change copies from
    const char* unreadable;         // the code a source that cannot be read whole answers (a mod folder
                                    // that cannot be read has no module the install can find)
    fs::path waited;                // below `root`: what the change waits for first, once made
    std::vector<fs::path> grown;    // below `root`: folders whose files the change copies, the first wait's among them
};

// The two ways a change waits for what it brings in: each file and folder of a few, or the drive
// when they are many, made so by that many more files in what the change brings.
struct WaitForTheDisk {
    const char* what;
    FsStep step;  // the wait's step for each file, or for the drive
    std::size_t more_files;
};

const WaitForTheDisk kWaits[] = {
    {"each entry waited for", FsStep::kSync, 0},
    {"the drive synced whole", FsStep::kSyncDrive, kEntriesWaitedForEachOnADrive},
};

void arrange(const FolderChange& change, const WaitForTheDisk& wait, const fs::path& root) {
    change.arrange(root);
    for (const auto& folder : change.grown) {
        for (std::size_t i = 0; i < wait.more_files; ++i) {
            write_file(root / folder / "more" / ("part" + std::to_string(i) + ".dll"), "part");
        }
    }
}

void arrange_kenshi(const fs::path& root) {
    testing::make_valid_kenshi(root / "game");
    write_file(root / "game/mods/Dark/Dark.mod", "the player's module");
    write_file(root / "game/mods/Dark/notes.txt", "the player's notes");
    write_file(root / "profiles/p1/mods.cfg", "Dark.mod\n");
    write_file(root / "pack/Dark/Dark.mod", "the new module");
    write_file(root / "pack/Dark/data/tex.dds", std::string(256 << 10, 't'));
    write_file(root / "pack/Keep/Keep.mod", "another module");
}

struct ValheimFolders {
    fs::path packs;
    fs::path profiles;
};

ValheimFolders valheim_folders(const fs::path& root) {
    const auto storage = make_app_storage(root / "data");
    return {storage->valheim.packs_dir, storage->valheim.profiles_dir};
}

void arrange_valheim_profile(const fs::path& root) {
    const auto valheim = valheim_folders(root);
    valheim::testing_packs::make_library_pack_version(valheim.packs / "new-pack", "2");
    const auto workspace = valheim.profiles / "p1";
    write_file(workspace / "notes.txt", "the player's notes");
    write_file(workspace / "BepInEx/plugins/Own/own.dll", "the player's plugin");
    write_file(workspace / "BepInEx/config/alpha.cfg", "tuned = 1");
    write_file(root / "extracted/BepInEx/plugins/Mod/Mod.dll", std::string(256 << 10, 'm'));
    write_file(root / "extracted/BepInEx/config/mod.cfg", "mod = 1");
}

const FolderChange kChanges[] = {
    {"a Kenshi mod install over the player's mod",
     arrange_kenshi,
     [](const fs::path& root) {
         return answer_of(kenshi::install_kenshi_mod_folder(root / "profiles", root / "backups", "p1", root / "game",
                                                            root / "pack/Dark"));
     },
     {"game/mods/Dark"},
     "backups/p1",
     "game",
     "BACKUP_FAILED",
     "pack/Dark",
     "MOD_MODULE_MISSING",
     "backups/p1",
     {"game/mods/Dark", "pack/Dark"}},
    {"a Kenshi pack apply replacing one mod and adding another",
     arrange_kenshi,
     [](const fs::path& root) {
         return answer_of(
             kenshi::apply_kenshi_pack_folder(root / "profiles", root / "backups", "p1", root / "game", root / "pack"));
     },
     {"game/mods/Dark", "game/mods/Keep"},
     "backups/p1",
     "game",
     "BACKUP_FAILED",
     "pack",
     "PACK_SOURCE_INVALID",
     "backups/p1",
     {"game/mods/Dark", "pack/Dark"}},
    {"a Valheim pack install into a profile",
     arrange_valheim_profile,
     [](const fs::path& root) {
         const auto valheim = valheim_folders(root);
         return answer_of(valheim::install_pack_into_profile(valheim.packs, valheim.profiles, "new-pack", "p1",
                                                             OldFolder::kRemoveNow));
     },
     {"data/profiles/valheim/p1/BepInEx/plugins", "data/profiles/valheim/p1/BepInEx/core",
      "data/profiles/valheim/p1/pack-baseline"},
     {},
     "data/profiles/valheim/p1",
     "PROFILE_WRITE",
     "data/packs/valheim/new-pack",
     "PACK_READ",
     "data/profiles/valheim/p1",
     {"data/packs/valheim/new-pack/plugins/Many"}},
    {"a catalog install into a profile",
     arrange_valheim_profile,
     [](const fs::path& root) {
         return answer_of(valheim::install_extracted_package(root / "extracted", root / "data/profiles/valheim/p1"));
     },
     {"data/profiles/valheim/p1/BepInEx/plugins/Mod"},
     {},
     "data/profiles/valheim/p1",
     "PROFILE_WRITE",
     "extracted",
     "CATALOG_ARCHIVE",
     "data/profiles/valheim/p1",
     {"extracted/BepInEx/plugins/Mod"}},
    {"a pack import over an earlier one",
     [](const fs::path& root) {
         valheim::testing_packs::make_bepinex_source(root / "source");
         ASSERT_TRUE(valheim::import_pack_folder(valheim_folders(root).packs, (root / "source").string(), "Mine"));
         write_file(root / "source/BepInEx/plugins/Big/Big.dll", std::string(256 << 10, 'b'));
     },
     [](const fs::path& root) {
         return answer_of(valheim::import_pack_folder(valheim_folders(root).packs, (root / "source").string(), "Mine"));
     },
     {"data/packs/valheim/mine"},
     {},
     "data/packs/valheim/mine",
     "PACK_WRITE",
     "source",
     "PACK_READ",
     "data/packs",
     {"source/BepInEx/plugins/Big"}},
};

// What the log of one change says about the moments its files reached the disk.
class DiskOrder {
public:
    explicit DiskOrder(const testing::FsStepLog& log) : events_(log.events()), renames_(log.renames()) {}

    // The last rename that gave `name` what it holds now.
    const RenameEvent* last_rename_into(const fs::path& name) const {
        auto found = std::ranges::find_if(renames_.rbegin(), renames_.rend(),
                                          [&](const RenameEvent& rename) { return rename.to == name; });
        return found == renames_.rend() ? nullptr : &*found;
    }

    // The last rename that took `name` away.
    const RenameEvent* last_rename_from(const fs::path& name) const {
        auto found = std::ranges::find_if(renames_.rbegin(), renames_.rend(),
                                          [&](const RenameEvent& rename) { return rename.from == name; });
        return found == renames_.rend() ? nullptr : &*found;
    }

    // The renames that took `name` away before `before`: where the folder set aside went.
    std::vector<fs::path> set_aside(const fs::path& name, std::size_t before) const {
        std::vector<fs::path> places;
        for (const auto& rename : renames_) {
            if (rename.from == name && rename.at < before) places.push_back(rename.to);
        }
        return places;
    }

    // The removals of `folder` or of a folder holding it.
    std::vector<std::size_t> removals_of(const fs::path& folder) const {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < events_.size(); ++i) {
            const auto& path = events_[i].path;
            const bool holds = std::mismatch(path.begin(), path.end(), folder.begin(), folder.end()).first ==
                               path.end();
            if (events_[i].step == FsStep::kRemove && holds) at.push_back(i);
        }
        return at;
    }

    // Whether what stands at `entry` under its name `staged` while the change made it (a file's
    // content, a folder's entries, and with `named` its own name in the folder above) was waited
    // for on the disk after it was last written there and before `deadline`.
    bool on_the_disk(const fs::path& staged, const fs::path& entry, std::size_t deadline, bool named) const {
        std::size_t written = 0;
        for (std::size_t i = 0; i < std::min(deadline, events_.size()); ++i) {
            const auto& event = events_[i];
            static constexpr FsStep kWrites[] = {FsStep::kCopy, FsStep::kWrite, FsStep::kLink, FsStep::kCreateDir,
                                                 FsStep::kRename};
            if (event.path == staged && std::ranges::find(kWrites, event.step) != std::end(kWrites)) written = i;
        }
        const dev_t drive = testing::drive_of(entry);
        auto waited = [&](FsStep step, const fs::path& a, const fs::path& b) {
            for (std::size_t i = written; i < std::min(deadline, events_.size()); ++i) {
                const auto& event = events_[i];
                if (event.step == FsStep::kSyncDrive && event.drive == drive) return true;
                if (event.step == step && (event.path == a || event.path == b)) return true;
            }
            return false;
        };
        std::error_code error;
        const auto type = fs::symlink_status(entry, error).type();
        const bool own = type == fs::file_type::directory ? waited(FsStep::kSyncFolder, staged, entry)
                         : type == fs::file_type::regular ? waited(FsStep::kSync, staged, entry)
                                                          : true;
        return own && (!named || waited(FsStep::kSyncFolder, staged.parent_path(), entry.parent_path()));
    }

    // Whether the folder holding `name` had its entries waited for on the disk after step `after`.
    bool name_synced_after(const fs::path& name, std::size_t after) const {
        const auto folder = name.parent_path();
        const dev_t drive = testing::drive_of(folder);
        for (std::size_t i = after + 1; i < events_.size(); ++i) {
            const auto& event = events_[i];
            if (event.step == FsStep::kSyncDrive && event.drive == drive) return true;
            if (event.step == FsStep::kSyncFolder && event.path == folder) return true;
        }
        return false;
    }

    std::size_t size() const { return events_.size(); }

private:
    std::vector<FsStepEvent> events_;
    std::vector<RenameEvent> renames_;
};

// Every entry of `folder` and the folder itself, relative to it ("" for the folder).
std::vector<fs::path> entries_of(const fs::path& folder) {
    std::vector<fs::path> entries{fs::path()};
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        entries.push_back(entry.path().lexically_relative(folder));
    }
    return entries;
}

// Each change that copies whole folders and swaps them in: every file and folder of what a swap
// brings in, and of the backup the change keeps, was waited for on the disk after it was written
// and before the first of its swaps' renames, so before any folder set aside could go (which
// comes after); the folder of each swap was synced after it and before the answer, and so was
// the removal of each folder set aside. A power cut after an ok answer then finds the new folders
// whole, the backup with them, and nothing set aside left behind by a change whose record is gone.
TEST(AnsweredOnTheDisk, WhatEachSwapBringsInAndTheBackupAreOnTheDiskBeforeItAndTheSwapBeforeTheAnswer) {
    for (const auto& change : kChanges) {
        for (const auto& wait : kWaits) {
            const std::string what = std::string(change.what) + ", " + wait.what;
            testing::TempDir dir;
            const auto& root = dir.path();
            arrange(change, wait, root);
            if (::testing::Test::HasFatalFailure()) return;
            std::string answer;
            testing::FsStepLog log;
            answer = change.run(root);
            const DiskOrder order(log);
            ASSERT_EQ(answer, "ok") << what;

            // The first swap: nothing the change brings in may be waited for after it.
            std::size_t first_swap = order.size();
            // Each folder brought in, where it was made, and whether its name there must be on the disk too:
            // a swapped folder's is not, since the swap gives it another (synced after it, below).
            struct BroughtIn {
                fs::path folder;
                const RenameEvent* rename;
                bool named;
            };
            std::vector<BroughtIn> brought_in;
            for (const auto& name : change.swapped) {
                const auto* swap = order.last_rename_into(root / name);
                ASSERT_NE(swap, nullptr) << what << ": " << name;
                first_swap = std::min(first_swap, swap->at);
                brought_in.push_back({root / name, swap, false});
            }
            if (!change.backups.empty()) {
                for (const auto& backup : fs::directory_iterator(root / change.backups)) {
                    const auto* published = order.last_rename_into(backup.path());
                    ASSERT_NE(published, nullptr) << what << ": " << backup.path();
                    brought_in.push_back({backup.path(), published, true});
                }
                ASSERT_GT(brought_in.size(), change.swapped.size()) << what << ": no backup";
            }
            for (const auto& [folder, rename, named] : brought_in) {
                for (const auto& relative : entries_of(folder)) {
                    const auto staged = relative.empty() ? rename->from : rename->from / relative;
                    const auto entry = relative.empty() ? folder : folder / relative;
                    EXPECT_TRUE(order.on_the_disk(staged, entry, first_swap, named || !relative.empty()))
                        << what << ": " << entry << " was not on the disk before the swap";
                }
            }
            for (const auto& name : change.swapped) {
                const auto target = root / name;
                const auto* swap = order.last_rename_into(target);
                EXPECT_TRUE(order.name_synced_after(target, swap->at))
                    << what << ": " << name << "'s folder was not synced after its swap";
                for (const auto& aside : order.set_aside(target, swap->at)) {
                    const auto removals = order.removals_of(aside);
                    for (const auto removal : removals) {
                        EXPECT_GT(removal, swap->at) << what << ": " << aside << " went before the swap";
                    }
                    if (!removals.empty()) {
                        EXPECT_TRUE(order.name_synced_after(aside, removals.back()))
                            << what << ": " << aside << "'s removal was not synced before the answer";
                    }
                    EXPECT_FALSE(fs::exists(aside)) << what << ": " << aside << " stays";
                }
            }
        }
    }
}

// What a change that failed before its swap leaves: the player's folders as they were, and no backup.
void expect_left_as_it_was(const FolderChange& change, const fs::path& root,
                           const std::map<std::string, std::string>& before, const std::string& what) {
    EXPECT_EQ(contents_at(root / change.players), before) << what;
    if (!change.backups.empty()) {
        EXPECT_TRUE(testing::names_in(root / change.backups).empty()) << what;
    }
}

// A wait for the disk that fails (the drive reports an error writing back what was copied) fails
// the change before its swap: the player's folders are as they were, and the answer says so.
TEST(AnsweredOnTheDisk, AFailedWaitForTheDiskLeavesThePlayersFoldersAsTheyWere) {
    for (const auto& change : kChanges) {
        for (const auto& wait : kWaits) {
            const std::string what = std::string(change.what) + ", " + wait.what;
            testing::TempDir dir;
            const auto& root = dir.path();
            arrange(change, wait, root);
            if (::testing::Test::HasFatalFailure()) return;
            const auto before = contents_at(root / change.players);
            std::string answer;
            {
                ScopedFsFault failing(wait.step, root / change.waited, std::errc::io_error);
                answer = change.run(root);
            }
            EXPECT_EQ(answer, change.failure) << what;
            expect_left_as_it_was(change, root, before, what);
        }
    }
}

// A folder of what a change copies that opens but cannot be read whole (the drive reports an error
// part-way through its listing) fails the change before its swap: never a part of the folder taken
// for all of it. The player's folders are as they were, and no backup stays.
TEST(AnsweredOnTheDisk, AFolderThatCannotBeReadWholeFailsTheChangeAndLeavesThePlayersFoldersAsTheyWere) {
    for (const auto& change : kChanges) {
        testing::TempDir dir;
        const auto& root = dir.path();
        change.arrange(root);
        if (::testing::Test::HasFatalFailure()) return;
        const auto before = contents_at(root / change.players);
        std::string answer;
        {
            ScopedFsFault failing(FsStep::kList, root / change.source, std::errc::io_error, 1);
            answer = change.run(root);
        }
        EXPECT_EQ(answer, change.unreadable) << change.what;
        expect_left_as_it_was(change, root, before, change.what);
    }
}

// The sync of a swap's folder fails after the swap (the drive reports an error writing it back): the
// change is answered as a failure, never ok, whether it put the swap back or it stands.
TEST(AnsweredOnTheDisk, AFolderSyncThatFailsAfterTheSwapIsAnsweredAsAFailure) {
    for (const auto& change : kChanges) {
        testing::TempDir dir;
        const auto& root = dir.path();
        change.arrange(root);
        if (::testing::Test::HasFatalFailure()) return;
        std::string answer;
        {
            ScopedFsFault failing(FsStep::kSyncFolder, (root / change.swapped.front()).parent_path(),
                                  std::errc::io_error);
            answer = change.run(root);
        }
        EXPECT_NE(answer, "ok") << change.what;
    }
}

// Each command that writes a few files the game or the next command reads, or takes a name away: each
// file was waited for on the disk after it was written and before its rename, and the folder of each
// rename was synced after it and before the answer. A power cut after an ok answer then finds each
// new file whole under its name, and the name taken away gone.
TEST(AnsweredOnTheDisk, EachRenameOfAPlayALoadOrderTakenAndAProfileDeletionIsOnTheDiskBeforeTheAnswer) {
    for (const auto& command : testing::kPublishingCommands) {
        testing::TempDir dir;
        const auto& root = dir.path();
        command.arrange(root);
        std::string answer;
        testing::FsStepLog log;
        answer = command.run(root);
        const DiskOrder order(log);
        ASSERT_EQ(answer, "ok") << command.what;
        for (const auto& name : command.published) {
            const auto* published = order.last_rename_into(root / name);
            ASSERT_NE(published, nullptr) << command.what << ": " << name;
            EXPECT_TRUE(order.on_the_disk(published->from, root / name, published->at, false))
                << command.what << ": " << name << " was not on the disk before its rename";
            EXPECT_TRUE(order.name_synced_after(root / name, published->at))
                << command.what << ": " << name << "'s folder was not synced after its rename";
        }
        if (!command.taken.empty()) {
            const auto* taken = order.last_rename_from(root / command.taken);
            ASSERT_NE(taken, nullptr) << command.what;
            EXPECT_TRUE(order.name_synced_after(root / command.taken, taken->at))
                << command.what << ": the folder " << command.taken << " left was not synced after it";
        }
    }
}

// The sync of the folder after a rename fails (the drive reports an error writing it back), after the
// first rename there and after the last: the answer is the command's failure, saying that the change
// is made but may not be on the disk that holds that folder, and the change stands.
TEST(AnsweredOnTheDisk, AFolderSyncThatFailsAfterItsRenameIsAnsweredAsAChangeThatMayNotBeOnTheDisk) {
    const auto cause = std::make_error_code(std::errc::io_error);
    for (const auto& command : testing::kPublishingCommands) {
        const int last = std::max(0, static_cast<int>(command.published.size()) - 1);
        for (const int passes : {0, last}) {
            testing::TempDir dir;
            const auto& root = dir.path();
            command.arrange(root);
            std::string answer;
            {
                ScopedFsFault failing(FsStep::kSyncFolder, root / command.folder, std::errc::io_error, passes);
                answer = command.run(root);
            }
            EXPECT_EQ(answer, std::string(command.code) + ": " + unsynced_change_text(root / command.folder, cause))
                << command.what << ", failing after rename " << passes + 1;
            if (passes == last) command.expect(root);
        }
    }
}

}  // namespace
}  // namespace tallowbox
