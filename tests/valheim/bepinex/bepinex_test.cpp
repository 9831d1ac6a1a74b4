#include <gtest/gtest.h>

#include <algorithm>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/fs_error.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/bepinex/bepinex_release.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "core/hashing.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/runtime_server.h"
#include "support/stalled_body.h"
#include "support/zip_builder.h"

namespace tallowbox::valheim {
namespace {

using testing::ZipEntryToWrite;
namespace fs = std::filesystem;

constexpr const char* kChannel = "/api/desktop/bepinex-runtime";
constexpr const char* kPackage = "/runtime/bepinex/test/bepinex.zip";

std::string package_bytes(const fs::path& folder, bool with_preloader = true, bool with_patchers = true) {
    std::vector<ZipEntryToWrite> entries{{.name = "BepInEx/core/0Harmony.dll", .content = "harmony"},
                                         {.name = "BepInEx/core/LogOutput.log", .content = "log"},
                                         {.name = "changelog.txt", .content = "changes"}};
    if (with_preloader) entries.push_back({.name = "BepInEx/core/BepInEx.Preloader.dll", .content = "preloader"});
    if (with_patchers) entries.push_back({.name = "BepInEx/patchers/patch.dll", .content = "patch"});
    auto file = folder / "built.zip";
    testing::write_zip(file, entries);
    return testing::read_file_text(file);
}

class BepinexTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(no_local);
        server.env.values["TALLOWBOX_ROOT"] = no_local.string();
        package = package_bytes(server.dir.path());
        fallback = {.version = "5.4.23.5",
                    .downloadUrl = server.url(kPackage),
                    .contentSha256 = sha256_hex(package),
                    .sizeBytes = package.size()};
    }

    std::string channel_answer(const std::string& version, std::uint64_t size, const std::string& digest,
                               const std::string& url) const {
        return R"({"version":")" + version + R"(","downloadUrl":")" + url + R"(","contentSha256":")" + digest +
               R"(","sizeBytes":)" + std::to_string(size) + R"(,"notes":"ignored"})";
    }

    // A package small as an archive, large once extracted, its preloader first: the download fits
    // under a file size limit that the extraction passes. Served with its release; the channel
    // answers nothing.
    BepinexRuntimeRelease serve_large_package() {
        auto file = server.dir / "large.zip";
        testing::write_zip(file, {{.name = "BepInEx/core/BepInEx.Preloader.dll", .content = "preloader"},
                                  {.name = "BepInEx/core/Large.dll", .content = std::string(kLargeLibrarySize, 'L')}});
        const std::string large_package = testing::read_file_text(file);
        auto release = fallback;
        release.contentSha256 = sha256_hex(large_package);
        release.sizeBytes = large_package.size();
        server.serve(kChannel, "", 404);
        server.serve(kPackage, large_package);
        return release;
    }

    static constexpr std::size_t kLargeLibrarySize = 64 * 1024;
    testing::RuntimeServer server;
    fs::path no_local = server.dir / "no-local";
    fs::path cache = server.dir / "cache";
    std::string package;
    BepinexRuntimeRelease fallback;
};

TEST_F(BepinexTest, UnusableChannelAnswersAreRefused) {
    const std::string digest = sha256_hex("other");
    const std::string url = server.url("/runtime/other.zip");
    const std::pair<const char*, std::string> answers[] = {
        {"/wrong-version", channel_answer("5.4.23.6", 10, digest, url)},
        {"/zero-size", channel_answer("5.4.23.5", 0, digest, url)},
        {"/short-digest", channel_answer("5.4.23.5", 10, digest.substr(1), url)},
        {"/http", channel_answer("5.4.23.5", 10, digest, "http://127.0.0.1/runtime/other.zip")},
        {"/dots", channel_answer("5.4.23.5", 10, digest, server.url("/runtime/../other.zip"))},
        {"/foreign-host", channel_answer("5.4.23.5", 10, digest, "https://evil.test/tallowbox/other.zip")},
        {"/malformed", R"({"version":"5.4.23.5"})"},
        {"/negative-size", R"({"version":"5.4.23.5","downloadUrl":"x","contentSha256":"y","sizeBytes":-1})"},
    };
    for (const auto& [path, body] : answers) server.serve(path, body);
    server.serve("/missing", "", 404);
    server.serve("/broken", "", 500);
    server.start();

    std::vector<std::string> bases;
    for (const auto& [path, body] : answers) bases.push_back(server.url(path));
    bases.push_back(server.url("/missing"));
    bases.push_back(server.url("/broken"));
    bases.push_back("https://127.0.0.1:1");
    for (const auto& base : bases) {
        // The channel path is appended to the API base, so each base reaches one answer.
        server.env.values["TALLOWBOX_API_BASE"] = base + "?";
        EXPECT_FALSE(ask_bepinex_channel().ok()) << base;
    }
}

TEST_F(BepinexTest, AValidChannelAnswerIsAcceptedWithItsVersionTrimmedAndItsDigestInLowerCase) {
    const std::string digest = "ABCDEF" + std::string(58, '0');
    server.serve(kChannel, channel_answer(" 5.4.23.5 ", 42, digest, server.url("/runtime/bepinex.zip")));
    server.start();

    auto release = ask_bepinex_channel();
    ASSERT_TRUE(release.ok()) << release.error().message;
    EXPECT_EQ(release->version, "5.4.23.5");
    EXPECT_EQ(release->contentSha256, "abcdef" + std::string(58, '0'));
    EXPECT_EQ(release->sizeBytes, 42u);
}

TEST_F(BepinexTest, BuiltInReleaseComesFromTheReleaseStorage) {
    auto release = builtin_bepinex_release();
    EXPECT_EQ(release.version, "5.4.23.5");
    EXPECT_EQ(release.downloadUrl, server.url("/runtime/bepinex/5.4.23.5/bepinex-5.4.23.5-win.zip"));
    EXPECT_EQ(release.sizeBytes, 629'910u);
    EXPECT_EQ(release.contentSha256.size(), 64u);
}

TEST_F(BepinexTest, DownloadsOnceThenReusesTheVerifiedCacheWhileStillAskingTheChannel) {
    server.serve(kChannel, "", 404);
    server.serve(kPackage, package);
    server.start();

    auto first = fetch_bepinex_package(cache, fallback);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(*first, bepinex_package_dir(cache, "5.4.23.5"));
    EXPECT_EQ(testing::read_file_text(*first / "BepInEx/core/BepInEx.Preloader.dll"), "preloader");
    EXPECT_EQ(testing::read_file_text(bepinex_archive_path(cache, "5.4.23.5")), package);

    auto second = fetch_bepinex_package(cache, fallback);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(server.hits(kPackage), 1);
    EXPECT_EQ(server.hits(kChannel), 2);

    // The channel cannot be used, so the package is extracted again from the archive verified
    // before, without a download.
    fs::remove(*first / "BepInEx/core/BepInEx.Preloader.dll");
    testing::write_file(*first / "stale.txt", "stale");
    ASSERT_TRUE(fetch_bepinex_package(cache, fallback).ok());
    EXPECT_EQ(server.hits(kPackage), 1);
    EXPECT_EQ(testing::read_file_text(*first / "BepInEx/core/BepInEx.Preloader.dll"), "preloader");
    EXPECT_FALSE(fs::exists(*first / "stale.txt"));
}

TEST_F(BepinexTest, AnExtractionCutShortByAFullDiskIsNotTakenForAReadyPackageNextTime) {
    const auto release = serve_large_package();

    // The server starts in the child, then in this process: forked while the server's threads run,
    // the child could inherit a lock one of them held (the sanitizers' allocator keeps it locked).
    auto answer = testing::under_file_size_limit(16 * 1024, [&] {
        server.start();
        auto fetched = fetch_bepinex_package(cache, release);
        return std::string(fetched ? "fetched" : fetched.error().code);
    });
    // The file could not be written: the cache's fault, never the package's.
    EXPECT_EQ(answer, "RUNTIME_CACHE_WRITE");
    server.start();
    auto fetched = fetch_bepinex_package(cache, release);
    ASSERT_TRUE(fetched.ok()) << fetched.error().message;
    EXPECT_EQ(fs::file_size(*fetched / "BepInEx/core/Large.dll"), kLargeLibrarySize);
}

// A kill in the middle of the extraction, after the preloader is out, leaves no package under its
// name: the next fetch extracts it again, whole.
TEST_F(BepinexTest, AnExtractionCutByAKillIsNotTakenForAReadyPackageNextTime) {
    const auto release = serve_large_package();

    // The server starts in the child, as above.
    EXPECT_TRUE(testing::killed_writing_past(16 * 1024, [&] {
        server.start();
        (void)fetch_bepinex_package(cache, release);
    }));
    EXPECT_FALSE(has_preloader(bepinex_package_dir(cache, "5.4.23.5")));
    server.start();
    auto fetched = fetch_bepinex_package(cache, release);
    ASSERT_TRUE(fetched.ok()) << fetched.error().message;
    EXPECT_EQ(fs::file_size(*fetched / "BepInEx/core/Large.dll"), kLargeLibrarySize);
}

// Each failed download names its cause (a transfer that stalls until its time-out, which a test
// setting makes short, is no interruption; a full disk is no network failure) and leaves the
// previous archive and no temporary file.
TEST_F(BepinexTest, FailedDownloadsNameTheirCauseAndLeaveThePreviousArchiveAndNoTemporaryFile) {
    const fs::path archive = bepinex_archive_path(cache, "5.4.23.5");
    testing::write_file(archive, "previous archive");
    server.serve("/longer.zip", package + "x");
    server.serve("/other-digest.zip", std::string(package.size(), 'z'));
    server.serve("/broken.zip", "", 500);
    server.serve("/full-disk.zip", package);
    server.routes().Get("/too-large.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kBepinexPackageLimit + 1, "application/zip",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    });
    server.routes().Get("/cut-short.zip", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(package.size(), "application/zip",
                                 [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write(package.data(), package.size() / 2);
                                     return false;
                                 });
    });
    testing::StalledBody stalled(server.routes(), "/stalled.zip", package);
    // The channel announces each package below an address of its own.
    for (const char* path : {"/longer.zip", "/other-digest.zip", "/broken.zip", "/too-large.zip", "/cut-short.zip",
                             "/stalled.zip", "/full-disk.zip"}) {
        server.serve(path + std::string(kChannel),
                     channel_answer("5.4.23.5", package.size(), sha256_hex(package), server.url(path)));
    }
    server.start();

    struct Case {
        const char* path;
        std::string_view code;
        std::string message;
        std::optional<FsStep> full_disk_at;  // a step in the cache that finds the disk full
    };
    const Case cases[] = {
        {"/longer.zip", "RUNTIME_PACKAGE_SIZE",
         "The downloaded BepInEx package size did not match the published metadata.", std::nullopt},
        {"/other-digest.zip", "RUNTIME_VERIFY",
         "The downloaded BepInEx package did not match the published SHA-256 digest.", std::nullopt},
        {"/broken.zip", "RUNTIME_DOWNLOAD", "The BepInEx package download failed.", std::nullopt},
        {"/too-large.zip", "RUNTIME_PACKAGE_SIZE", "The BepInEx download exceeds the safe package size limit.",
         std::nullopt},
        {"/cut-short.zip", "RUNTIME_DOWNLOAD", "The BepInEx package download was interrupted.", std::nullopt},
        {"/stalled.zip", "RUNTIME_DOWNLOAD",
         "The BepInEx package download failed. The transfer timed out: check the network connection, then try "
         "again.",
         std::nullopt},
        {"/full-disk.zip", "RUNTIME_CACHE_WRITE",
         "The BepInEx package download failed. " + no_space_left(archive.parent_path()), FsStep::kWrite},
    };
    for (const auto& c : cases) {
        server.env.values["TALLOWBOX_API_BASE"] = server.url(c.path);
        // Only the stalled transfer gets the short time-out: the others must not meet it on a busy machine.
        if (c.path == std::string_view("/stalled.zip")) {
            server.env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "1";
        } else {
            server.env.values.erase("TALLOWBOX_TRANSFER_TIMEOUT_SECONDS");
        }
        std::optional<ScopedFsFault> full_disk;
        if (c.full_disk_at) full_disk.emplace(*c.full_disk_at, cache, std::errc::no_space_on_device);
        auto result = fetch_bepinex_package(cache, fallback);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().code, c.code) << c.path;
        EXPECT_EQ(result.error().message, c.message) << c.path;
        EXPECT_EQ(testing::read_file_text(archive), "previous archive") << c.path;
        for (const auto& entry : fs::directory_iterator(archive.parent_path())) {
            EXPECT_FALSE(is_atomic_replace_temporary(entry.path().filename().native())) << c.path;
        }
    }
    stalled.release();
}

// A full disk while the package is extracted, or while the runtime is copied into a profile, is
// named as such, with the folder whose disk is full, and leaves no runtime in the profile.
TEST_F(BepinexTest, AFullDiskWhileExtractingOrCopyingIntoAProfileIsNamed) {
    server.serve(kChannel, "", 404);
    server.serve(kPackage, package);
    server.start();
    ASSERT_TRUE(fetch_bepinex_package(cache, fallback).ok());
    const fs::path profiles = server.dir / "profiles";
    const fs::path workspace = profiles / "p1";

    {
        ScopedFsFault full(FsStep::kWrite, cache, std::errc::no_space_on_device);
        auto unpacked = unpack_bepinex_archive(cache, "5.4.23.5", sha256_hex(package));
        ASSERT_FALSE(unpacked.ok());
        EXPECT_EQ(unpacked.error().code, "RUNTIME_CACHE_WRITE");
        EXPECT_EQ(unpacked.error().message, "Could not extract the BepInEx package. " + no_space_left(cache));
    }
    {
        // The disk that holds the profiles folder, where the new runtime is made beside the profile.
        ScopedFsFault full(FsStep::kCopy, profiles, std::errc::no_space_on_device);
        auto installed = install_bepinex_runtime(workspace, cache, fallback);
        ASSERT_FALSE(installed.ok());
        EXPECT_EQ(installed.error().code, "PROFILE_WRITE");
        EXPECT_EQ(installed.error().message,
                  "Tallowbox cannot copy the BepInEx runtime into this profile. " + no_space_left(workspace));
        EXPECT_FALSE(has_preloader(workspace));
    }
}

// Each spelling of the version with white space around it that the channel may send names the
// version's own cache folder, so one download serves them all; a folder an earlier version made for
// such a spelling goes at the next start, now that the version's own folder is there.
TEST_F(BepinexTest, AVersionWithWhiteSpaceAroundItNamesTheVersionsOwnFolder) {
    const std::string spellings[] = {" 5.4.23.5", R"(5.4.23.5\n)", R"(\t5.4.23.5 )"};  // as JSON writes them
    for (std::size_t i = 0; i < std::size(spellings); ++i) {
        server.serve("/spelling-" + std::to_string(i) + kChannel,
                     channel_answer(spellings[i], package.size(), sha256_hex(package), server.url(kPackage)));
    }
    server.serve(kPackage, package);
    testing::write_file(cache / " 5.4.23.5/package/BepInEx/core/BepInEx.Preloader.dll", "an earlier version's");
    server.start();

    for (std::size_t i = 0; i < std::size(spellings); ++i) {
        server.env.values["TALLOWBOX_API_BASE"] = server.url("/spelling-" + std::to_string(i));
        auto fetched = fetch_bepinex_package(cache, fallback);
        ASSERT_TRUE(fetched.ok()) << spellings[i];
        EXPECT_EQ(*fetched, bepinex_package_dir(cache, "5.4.23.5")) << spellings[i];
    }
    EXPECT_EQ(server.hits(kPackage), 1);
    EXPECT_EQ(sweep_bepinex_cache(cache, fs::file_time_type::clock::now()), 1u);
    EXPECT_EQ(testing::names_in(cache), std::vector<std::string>{"5.4.23.5"});
}

// An old package left under a private name because it could not be removed, as when a folder in it
// may not be written: the next start makes its folders writable and removes it, and says in the log
// while it still cannot.
TEST_F(BepinexTest, TheStartUpSweepRemovesAnOldPackageLeftAsideOnceItCanAndSaysSoWhileItCannot) {
    const fs::path left = cache / ".tallowbox-tmp-Old123";
    const fs::path read_only = left / "package/BepInEx/core";
    testing::write_file(read_only / "0Harmony.dll", "old");
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    const auto started = fs::file_time_type::clock::now();
    {
        ScopedFsFault stuck(FsStep::kRemove, left, std::errc::permission_denied);
        testing::LogCapture log;
        EXPECT_EQ(sweep_bepinex_cache(cache, started), 0u);
        EXPECT_TRUE(fs::exists(left));
        EXPECT_NE(fs::status(read_only).permissions() & fs::perms::owner_write, fs::perms::none);
        const std::string said = "[tallowbox_desktop::valheim][WARN] Could not remove the old BepInEx package folder " +
                                 display_path(left) + "; the next start tries again.";
        const auto records = log.records();
        EXPECT_NE(std::ranges::find(records, said), records.end());
    }
    EXPECT_EQ(sweep_bepinex_cache(cache, started), 1u);
    EXPECT_FALSE(fs::exists(left));
}

TEST_F(BepinexTest, InstallCopiesTheFilteredRuntimeAndLeavesAReadyWorkspaceAlone) {
    server.serve(kChannel, "", 404);
    server.serve(kPackage, package);
    server.start();
    const fs::path workspace = server.dir / "workspace";
    testing::write_file(workspace / "BepInEx/plugins/mine.dll", "mine");

    ASSERT_TRUE(install_bepinex_runtime(workspace, cache, fallback).ok());
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/core/BepInEx.Preloader.dll"), "preloader");
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/patchers/patch.dll"), "patch");
    EXPECT_FALSE(fs::exists(workspace / "BepInEx/core/LogOutput.log"));
    EXPECT_TRUE(fs::exists(workspace / "BepInEx/plugins/mine.dll"));

    ASSERT_TRUE(install_bepinex_runtime(workspace, cache, fallback).ok());
    EXPECT_EQ(server.hits(kChannel), 1);
}

// A data folder whose name is no UTF-8 text (below such a home): the cache's package there is
// copied into the profile like any other, not sent looking for a folder by its display text.
TEST_F(BepinexTest, APackageBelowAFolderNamedByNoUtf8TextIsCopiedIntoTheProfile) {
    server.serve(kChannel, "", 404);
    server.serve(kPackage, package);
    server.start();
    const fs::path data = server.dir / "data-\xff";
    const fs::path workspace = data / "profiles/p1";

    auto installed = install_bepinex_runtime(workspace, data / "cache", fallback);
    ASSERT_TRUE(installed.ok()) << installed.error().message;
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/core/BepInEx.Preloader.dll"), "preloader");
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/patchers/patch.dll"), "patch");
}

TEST_F(BepinexTest, LocalPackageWinsOverTheCache) {
    server.start();
    const fs::path root = server.dir / "root";
    const fs::path local = root / "runtime-packages/bepinex/5.4.23.5";
    testing::write_file(local / "BepInEx/core/BepInEx.Preloader.dll", "local preloader");
    server.env.values["TALLOWBOX_ROOT"] = "  " + root.string() + " ";
    const fs::path workspace = server.dir / "workspace";

    ASSERT_TRUE(install_bepinex_runtime(workspace, cache, fallback).ok());
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/core/BepInEx.Preloader.dll"), "local preloader");
    EXPECT_TRUE(fs::is_directory(workspace / "BepInEx/patchers"));
    EXPECT_EQ(server.hits(kChannel), 0);
}

TEST_F(BepinexTest, CandidatesFollowTheRootVariableOrTheAncestors) {
    server.env.values["TALLOWBOX_ROOT"] = "   ";
    server.env.values[std::string(kDevProjectDirVariable)] = "/dev/project";
    auto candidates = local_bepinex_candidates();
    ASSERT_GE(candidates.size(), 3u);
    EXPECT_EQ(candidates.front(), fs::current_path() / "runtime-packages/bepinex/5.4.23.5");
    EXPECT_EQ(candidates.back(), fs::path("/dev/project/../../../runtime-packages/bepinex/5.4.23.5"));

    server.env.values["TALLOWBOX_ROOT"] = "/only/here";
    EXPECT_EQ(local_bepinex_candidates(), std::vector<fs::path>{"/only/here/runtime-packages/bepinex/5.4.23.5"});
}

TEST_F(BepinexTest, PackSourceFailuresByCause) {
    const fs::path ready = server.dir / "ready";
    testing::write_file(ready / "BepInEx/core/BepInEx.Preloader.dll", "p");
    fs::create_directories(server.dir / "empty");
    ScopedFsFault denied(FsStep::kOpen, server.dir / "denied", std::errc::permission_denied);
    struct Case {
        std::string folder;
        std::string_view code;
    };
    const Case cases[] = {
        {"  ", "INVALID_PACK"},
        {(server.dir / "missing").string(), "PACK_NOT_FOUND"},
        {(server.dir / "denied").string(), "PERMISSION_FAILURE"},
        {(server.dir / "empty").string(), "INVALID_PACK"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_bepinex_pack_source(c.folder).error().code, c.code) << c.folder;
    EXPECT_EQ(*resolve_bepinex_pack_source(ready.string()), fs::canonical(ready));
}

}  // namespace
}  // namespace tallowbox::valheim
