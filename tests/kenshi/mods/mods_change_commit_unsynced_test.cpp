#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/fs_error.h"
#include "core/files/unsynced_change.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mods_change.h"
#include "kenshi/mods/mods_change_journal.h"
#include "support/change_walks.h"
#include "support/kenshi_fixture.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::contents_at;
using tallowbox::testing::names_in;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

// The player's Dark in the shared mods folder, and a new version of it and another mod downloaded.
struct UnsyncedCommit : tallowbox::testing::KenshiWorld {
    fs::path mods = game / "mods";
    fs::path changes = kenshi_mod_changes_dir(backups);
    fs::path downloads = dir / "downloads";

    UnsyncedCommit() {
        write_file(mods / "Dark/Dark.mod", "the player's Dark");
        write_file(mods / "Dark/notes.txt", "the player's notes");
        write_file(profiles / "p1/mods.cfg", "first.mod\n");
        write_file(downloads / "Dark/Dark.mod", "the new Dark");
        write_file(downloads / "Light/Light.mod", "Light");
    }

    // "ok", or the code and message answered.
    std::string install(const std::string& name) const {
        auto installed = install_kenshi_mod_folder(profiles, backups, "p1", game, downloads / name);
        return installed ? std::string("ok") : std::string(installed.error().code) + ": " + installed.error().message;
    }

    std::map<std::string, std::string> backed_up() const {
        return contents_at(backups / "p1/20261212T185940Z/mods/Dark");
    }
};

// The wait for the disk right after the record that says a mod folder install is done fails (the
// drive reports an error writing the records' folder back). The change stands: the answer says it was
// made but may not be on the disk, the new Dark is in place, the player's Dark in the backup, and the
// record stays with the folder it set aside. The next start, or the next install into that mods
// folder, finishes it once the disk holds the record: the folder set aside goes, and the record.
TEST(KenshiModsChange, AnInstallWhoseDoneRecordIsNotOnTheDiskStandsAndIsFinishedLater) {
    struct Case {
        std::string what;
        std::function<void(const UnsyncedCommit& w)> then;
        std::vector<std::string> mods;
    };
    const Case cases[] = {
        {"the next start", [](const UnsyncedCommit& w) { (void)finish_interrupted_mod_changes(w.changes); }, {"Dark"}},
        {"the next install", [](const UnsyncedCommit& w) { EXPECT_EQ(w.install("Light"), "ok"); }, {"Dark", "Light"}},
    };
    const auto cause = std::make_error_code(std::errc::io_error);
    for (const auto& c : cases) {
        // The records' folder is synced after each write of the record; the first of those syncs whose
        // failure the change stands past is the one after its done record. Those before are put back.
        std::optional<UnsyncedCommit> w;
        std::string answer;
        for (int passes = 0; answer != "ok" && !tallowbox::testing::says_it_stands(answer); ++passes) {
            w.emplace();
            ScopedFsFault failing(FsStep::kSyncFolder, w->changes, std::errc::io_error, passes);
            answer = w->install("Dark");
        }
        ASSERT_EQ(answer, "MOD_WRITE: " + unsynced_change_text(w->changes, cause)) << c.what;
        EXPECT_EQ(read_file_text(w->mods / "Dark/Dark.mod"), "the new Dark") << c.what;
        EXPECT_EQ(w->backed_up(), (std::map<std::string, std::string>{{"Dark.mod", "the player's Dark"},
                                                                      {"notes.txt", "the player's notes"}}))
            << c.what;
        EXPECT_EQ(read_file_text(w->profiles / "p1/mods.cfg"), "first.mod\nDark.mod\n") << c.what;
        const auto records = record_files(w->changes);
        ASSERT_EQ(records.size(), 1u) << c.what;
        const auto journal = read_mods_change_journal(records.front());
        ASSERT_TRUE(journal) << c.what;
        EXPECT_EQ(journal->phase, ModsChangePhase::kDone) << c.what;
        EXPECT_EQ(names_in(w->mods).size(), 2u) << c.what << ": the player's Dark set aside beside the new one";

        c.then(*w);
        EXPECT_EQ(names_in(w->mods), c.mods) << c.what;
        EXPECT_TRUE(record_files(w->changes).empty()) << c.what;
        EXPECT_EQ(read_file_text(w->mods / "Dark/Dark.mod"), "the new Dark") << c.what;
        EXPECT_EQ(w->backed_up().size(), 2u) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
