/*
 * Runs a catalog install, an RE_Kenshi download and a pack import while one file step is made to
 * fail for lack of space, and checks the error each answers with. A table gives every case the
 * folder to fault, the steps to fail and one answer to expect in full. For each step the inner
 * loop moves the failure one operation later, until the command completes. The helpers cut the
 * folder's name out of the message and test that it lies within the faulted folder. All runs share
 * one data folder, so a run meets what the earlier ones left, except where a case removes it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/disk_full.h"
#include "core/files/fs_error.h"
#include "kenshi/re_kenshi/catalog_store.h"
#include "kenshi/re_kenshi/package_download.h"
#include "support/re_kenshi_cache.h"
#include "support/runtime_server.h"
#include "support/zip_builder.h"
#include "valheim/catalog/catalog_install.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_import.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// The folder whose disk a full-disk answer names, at its end; none when it names none.
std::optional<fs::path> disk_named_in(const std::string& message) {
    static constexpr std::string_view kBefore = "There is no space left on the disk that holds ";
    static constexpr std::string_view kAfter = ": free some space there.";
    // The answer puts its own sentence first, so the marker may stand anywhere: "X. There is no
    // space left on the disk that holds /d/p1: free some space there." gives /d/p1.
    const auto at = message.find(kBefore);
    if (at == std::string::npos) return std::nullopt;
    const auto start = at + kBefore.size();
    const auto end = message.find(kAfter, start);
    // A message without the closing words counts as naming no folder, rather than giving a path
    // with the rest of the text in it.
    if (end == std::string::npos) return std::nullopt;
    return fs::path(message.substr(start, end - start));
}

// Compares the paths as text, without reading the disk, so neither has to exist and links are not
// followed. Against /d/a, the path /d/a/b gives "b" and /d/a itself gives ".", which both pass,
// while /d/x gives "../x" and does not.
bool is_at_or_under(const fs::path& path, const fs::path& folder) {
    const auto relative = path.lexically_relative(folder);
    // An empty result means that no relative path exists, as between an absolute and a relative
    // one. It has to be ruled out first, since an empty path has no first element to read.
    return !relative.empty() && *relative.begin() != "..";
}

std::string zip_of(const fs::path& file, const std::vector<testing::ZipEntryToWrite>& entries) {
    testing::write_zip(file, entries);
    return testing::read_file_text(file);
}

// A catalog install, an RE_Kenshi download and a pack import whose disk is full at each of their
// writes (and, for those that copy folders, each write-back and wait for the disk) in turn, one write after another
// until the command completes: every answer says the disk is full and names a folder on it, and none blames the
// package. Among them, the answer of the write each case is about, in full.
TEST(FullDiskNamed, EveryWriteOfADownloadInstallOrImportNamesTheFullDisk) {
    testing::RuntimeServer server;
    const auto data = server.dir / "data";
    const auto profiles = data / "profiles/valheim";
    const auto catalog_package = zip_of(server.dir / "mod.zip", {{"Mod/plugins/Mod/Mod.dll", "mod"},
                                                                 {"Mod/plugins/Mod/part.bin", std::string(4096, 'p')},
                                                                 {"Mod/config/mod.cfg", "value = 1"}});
    server.serve("/packages/mod.zip", catalog_package);
    const auto cache = data / "runtime-cache/re-kenshi";
    const std::string download = "/BFrizzleFoShizzle/RE_Kenshi/releases/download/v0.3.5/RE_Kenshi_v0.3.5.zip";
    const auto re_kenshi_package = zip_of(server.dir / "re-kenshi.zip",
                                          {{"readme.txt", "read me"}, {"RE_Kenshi_Installer.exe", "installer"}});
    server.serve(download, re_kenshi_package);
    server.start();
    // The release is made from the same bytes the server hands out, so the catalog entry and the
    // download describe one package.
    const kenshi::RuntimeCatalog catalog{
        .schemaVersion = 1,
        .source = "s",
        .refreshedAt = "r",
        .releases = {testing::make_release("0.3.5", server.url(download), re_kenshi_package)}};
    // The download below is given only the cache folder and a version, and finds the release
    // through this catalog. Its runs remove just the version's folder, so the catalog lasts for
    // all of them.
    ASSERT_TRUE(kenshi::write_runtime_catalog(cache / "catalog-v1.json", catalog).ok());
    const auto library = data / "packs/valheim";
    const auto pack_source = server.dir / "pack-source";
    valheim::testing_packs::make_bepinex_source(pack_source);

    struct Case {
        std::string what;
        fs::path full;  // the folder whose disk is full
        std::vector<FsStep> steps;
        // No value stands for a completed command, which ends the loop over the failures of a
        // step.
        std::function<std::optional<CommandError>()> run;
        // The answer of the write the case is about, and the folder it names.
        FsStep about;
        // Holds the code and the first sentence only; the loop adds the disk-full text for the
        // named folder before it compares.
        ErrorText answer;
        fs::path named;
    };
    const Case cases[] = {
        {"a catalog install",
         data / "profiles",
         {FsStep::kCreateDir, FsStep::kWrite, FsStep::kCopy, FsStep::kStartWriteBack, FsStep::kLink, FsStep::kSyncDrive,
          FsStep::kRename},
         [&]() -> std::optional<CommandError> {
             auto installed = valheim::install_valheim_catalog_release(profiles, "p1", server.url("/packages/mod.zip"),
                                                                       std::nullopt, std::nullopt, std::nullopt);
             if (installed) return std::nullopt;
             return std::move(installed).error();
         },
         FsStep::kCopy,
         {"PROFILE_WRITE", "Tallowbox cannot copy a package file into this profile."},
         profiles / "p1"},
        {"an RE_Kenshi download",
         cache,
         {FsStep::kCreateDir, FsStep::kWrite, FsStep::kRename},
         [&]() -> std::optional<CommandError> {
             fs::remove_all(cache / "0.3.5");  // each run downloads anew
             auto cached = kenshi::download_re_kenshi_release(cache, "0.3.5");
             if (cached) return std::nullopt;
             return std::move(cached).error();
         },
         FsStep::kWrite,
         {"RUNTIME_CACHE_WRITE", "Could not extract the official installer."},
         cache / "0.3.5"},
        {"a pack import",
         library,
         {FsStep::kCreateDir, FsStep::kWrite, FsStep::kCopy, FsStep::kStartWriteBack, FsStep::kSyncDrive,
          FsStep::kRename},
         [&]() -> std::optional<CommandError> {
             // The loop for each step ends with an import that succeeds, so from the second step
             // on the library has already taken in "My Pack".
             auto imported = valheim::import_pack_folder(library, pack_source.string(), "My Pack");
             if (imported) return std::nullopt;
             return std::move(imported).error();
         },
         FsStep::kCopy,
         {"PACK_WRITE", "Tallowbox cannot copy a pack file."},
         library},
    };
    for (const auto& c : cases) {
        // The full comparison below runs only when its sentence turns up, so this flag makes the
        // case fail if it never does.
        bool met = false;
        for (const auto step : c.steps) {
            int passes = 0;
            // A command that takes the step three times, each failure being answered, fails with
            // passes at 0, 1 and 2 and completes at 3. The limit ends the test for a command that
            // would never complete.
            for (; passes < 200; ++passes) {
                std::optional<CommandError> failed;
                {
                    ScopedFsFault full(step, c.full, std::errc::no_space_on_device, passes);
                    failed = c.run();
                }
                if (!failed) break;
                const auto what = c.what + ", step " + std::to_string(static_cast<int>(step)) + " failing after " +
                                  std::to_string(passes) + ": " + std::string(failed->code) + " " + failed->message;
                EXPECT_FALSE(failed->code.ends_with("_ARCHIVE") || failed->code == "CATALOG_LAYOUT") << what;
                const auto named = disk_named_in(failed->message);
                ASSERT_TRUE(named) << what;
                EXPECT_TRUE(is_at_or_under(*named, c.full)) << what;
                // Other operations of the same step may fail with another sentence; those get the
                // general checks only. The start of the message selects the answer, then the whole
                // of it is compared.
                if (step == c.about && failed->message.starts_with(c.answer.message)) {
                    EXPECT_EQ(failed->code, c.answer.code) << what;
                    EXPECT_EQ(failed->message, std::string(c.answer.message) + " " + no_space_left(c.named)) << what;
                    met = true;
                }
            }
            EXPECT_LT(passes, 200) << c.what;
        }
        EXPECT_TRUE(met) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox
