#include <gtest/gtest.h>

#include "core/files/leftover_temporaries.h"
#include "core/files/fs_error.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/bepinex/bepinex_release.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "core/hashing.h"
#include "support/file_size_limit.h"
#include "support/runtime_server.h"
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
    EXPECT_EQ(answer, "RUNTIME_ARCHIVE");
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

TEST_F(BepinexTest, FailedDownloadsLeaveThePreviousArchiveAndNoTemporaryFile) {
    const fs::path archive = bepinex_archive_path(cache, "5.4.23.5");
    testing::write_file(archive, "previous archive");
    server.serve("/longer.zip", package + "x");
    server.serve("/other-digest.zip", std::string(package.size(), 'z'));
    server.serve("/broken.zip", "", 500);
    server.routes().Get("/too-large.zip", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kBepinexPackageLimit + 1, "application/zip",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    });
    // The channel announces each package below an address of its own.
    for (const char* path : {"/longer.zip", "/other-digest.zip", "/broken.zip", "/too-large.zip"}) {
        server.serve(path + std::string(kChannel),
                     channel_answer("5.4.23.5", package.size(), sha256_hex(package), server.url(path)));
    }
    server.start();

    struct Case {
        const char* path;
        std::string_view code;
        std::string_view message;
    };
    const Case cases[] = {
        {"/longer.zip", "RUNTIME_PACKAGE_SIZE",
         "The downloaded BepInEx package size did not match the published metadata."},
        {"/other-digest.zip", "RUNTIME_VERIFY",
         "The downloaded BepInEx package did not match the published SHA-256 digest."},
        {"/broken.zip", "RUNTIME_DOWNLOAD", "The BepInEx package download failed."},
        {"/too-large.zip", "RUNTIME_PACKAGE_SIZE", "The BepInEx download exceeds the safe package size limit."},
    };
    for (const auto& c : cases) {
        server.env.values["TALLOWBOX_API_BASE"] = server.url(c.path);
        auto result = fetch_bepinex_package(cache, fallback);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().code, c.code) << c.path;
        EXPECT_EQ(result.error().message, c.message) << c.path;
        EXPECT_EQ(testing::read_file_text(archive), "previous archive") << c.path;
        for (const auto& entry : fs::directory_iterator(archive.parent_path())) {
            EXPECT_FALSE(is_atomic_replace_temporary(entry.path().filename().native())) << c.path;
        }
    }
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

// Nothing cached, no channel, and the built-in release cannot be had: the player is told what
// the first profile needs, never about a developer's folder.
TEST_F(BepinexTest, WithNothingCachedAndNoChannelTheAnswerSaysTheFirstProfileNeedsTheNetwork) {
    server.serve(kChannel, "", 404);
    server.serve(kPackage, "", 500);
    server.start();

    auto result = install_bepinex_runtime(server.dir / "workspace", cache, fallback);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "RUNTIME_CATALOG_NETWORK");
    EXPECT_EQ(result.error().message,
              "Tallowbox could not reach the BepInEx release channel, and no BepInEx package was downloaded before. "
              "The first BepInEx profile needs the network once: check the connection, then try again.");
    EXPECT_FALSE(fs::exists(server.dir / "workspace/BepInEx/core"));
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
