/*
 * Follows a release from its catalog entry to the archive, installer and manifest in its version
 * folder. The fixture builds a small zip, and each test serves it, or a damaged variant, from a
 * local server and stores a catalog that points there. Most tests then run the whole download and
 * look at the error, the files left behind and the number of requests; two call the installer
 * extraction directly. A catalog must be stored before a version can be found, and routes are
 * registered before a download asks for them.
 */
#include "kenshi/re_kenshi/package_download.h"

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "core/hashing.h"
#include "kenshi/re_kenshi/catalog_store.h"
#include "support/re_kenshi_cache.h"
#include "support/runtime_server.h"
#include "support/stalled_body.h"
#include "support/zip_builder.h"

namespace tallowbox::kenshi {
namespace {

using testing::ZipEntryToWrite;
namespace fs = std::filesystem;

constexpr const char* kDownload = "/BFrizzleFoShizzle/RE_Kenshi/releases/download/v0.3.5/RE_Kenshi_v0.3.5.zip";

// Goes through a file because the zip helper writes to disk; the bytes read back are what the
// server sends and what the catalog entry is made from.
std::string zip_bytes(const fs::path& folder, const std::vector<ZipEntryToWrite>& entries) {
    auto file = folder / "built.zip";
    testing::write_zip(file, entries);
    return testing::read_file_text(file);
}

class PackageDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The installer is the second entry, so a download succeeds only if the archive is
        // searched by name.
        archive = zip_bytes(server.dir.path(), {{.name = "readme.txt", .content = "read me"},
                                                {.name = "RE_Kenshi_Installer.exe", .content = "installer"}});
    }

    // Stores a catalog whose one release is `version` with this archive at `path`.
    void store(const std::string& bytes, const std::string& path = kDownload, std::string version = "0.3.5") {
        // The expected size and digest belong to the bytes passed in, whatever the server later
        // sends for that path. Each call replaces the catalog, so it holds a single release at a
        // time. A failed assertion here leaves just this helper, and the calling test goes on.
        auto release = testing::make_release(version, server.url(path), bytes);
        RuntimeCatalog catalog{.schemaVersion = 1, .source = "s", .refreshedAt = "r", .releases = {release}};
        ASSERT_TRUE(write_runtime_catalog(cache / "catalog-v1.json", catalog).ok());
    }

    std::vector<std::string> version_files() const {
        std::vector<std::string> names;
        // With the error code overload a folder that does not exist gives an empty list instead of
        // an exception, so an empty result does not prove that the folder is there.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(cache / "0.3.5", error)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified. Sorting by bytes puts capitals first, so
        // "RE_Kenshi_v0.3.5.zip" comes before "manifest-v1.json".
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::RuntimeServer server;
    fs::path cache = server.dir / "re-kenshi";
    std::string archive;
};

TEST_F(PackageDownloadTest, CachesArchiveAndInstallerThenReusesThemWithoutNetwork) {
    server.serve(kDownload, archive);
    server.start();
    store(archive);

    auto cached = download_re_kenshi_release(cache, "0.3.5");
    ASSERT_TRUE(cached.ok()) << cached.error().message;
    EXPECT_EQ(cached->archiveSha256, sha256_hex(archive));
    EXPECT_EQ(cached->installerSha256, sha256_hex("installer"));
    EXPECT_EQ(testing::read_file_text(cached->installerPath), "installer");
    EXPECT_EQ(version_files(),
              (std::vector<std::string>{"RE_Kenshi_v0.3.5.zip", "manifest-v1.json", "re-kenshi-installer-0.3.5.exe"}));
    EXPECT_EQ(list_re_kenshi_releases(cache)->releases[0].cacheState, CacheState::kAvailable);

    server.env.values["TALLOWBOX_CA_FILE"] = (server.dir / "no-ca.pem").string();  // no network from here on
    auto again = download_re_kenshi_release(cache, "0.3.5");
    ASSERT_TRUE(again.ok());
    // The same time and a hit count still at 1 show that the second call read the existing
    // manifest rather than writing a new one.
    EXPECT_EQ(again->cachedAt, cached->cachedAt);
    EXPECT_EQ(server.hits(kDownload), 1);
    EXPECT_EQ(to_compact_json(*again), to_compact_json(*cached));
}

TEST_F(PackageDownloadTest, AChangedInstallerIsDownloadedAgain) {
    server.serve(kDownload, archive);
    server.start();
    store(archive);
    auto cached = download_re_kenshi_release(cache, "0.3.5");
    // The manifest and archive stay in place, so this shows that reuse depends on the installer's
    // content and not just on the files being present.
    testing::write_file(cached->installerPath, "tampered");
    ASSERT_TRUE(download_re_kenshi_release(cache, "0.3.5").ok());
    EXPECT_EQ(server.hits(kDownload), 2);
    EXPECT_EQ(testing::read_file_text(cached->installerPath), "installer");
}

TEST_F(PackageDownloadTest, LookupFailuresHappenBeforeAnyFolderIsCreated) {
    server.start();
    // No catalog has been stored yet, and that is reported like a version the catalog does not
    // list.
    EXPECT_EQ(download_re_kenshi_release(cache, "0.3.5").error().code, "RUNTIME_RELEASE_UNKNOWN");
    store(archive, kDownload, "0.3.5/x");
    // The catalog lists "0.3.5/x", and asking for "0.3.5" must not match it by prefix.
    EXPECT_EQ(download_re_kenshi_release(cache, "0.3.5").error().code, "RUNTIME_RELEASE_UNKNOWN");
    // This version is listed, but it cannot serve as a folder name, so the error is about the
    // version itself.
    auto odd = download_re_kenshi_release(cache, "0.3.5/x");
    EXPECT_EQ(odd.error().code, "RUNTIME_VERSION");
    store(archive, "/elsewhere/x.zip");
    EXPECT_EQ(download_re_kenshi_release(cache, "0.3.5").error().code, "RUNTIME_PACKAGE_SOURCE");
    EXPECT_FALSE(fs::exists(cache / "0.3.5"));
    EXPECT_FALSE(fs::exists(cache / "0.3.5/x"));
}

TEST_F(PackageDownloadTest, DownloadAndVerifyFailuresLeaveOnlyTheVersionFolder) {
    // Has the same length as the archive, so the size check passes and the digest check has to
    // catch it.
    const std::string wrong_digest(archive.size(), 'z');
    server.serve("/releases/longer.zip", archive + "x");
    server.serve("/releases/shorter.zip", archive.substr(1));
    server.serve("/releases/other.zip", wrong_digest);
    server.serve("/releases/missing.zip", "", 404);
    server.routes().Get("/releases/announced.zip", [](const httplib::Request&, httplib::Response& res) {
        // Announces one byte more than the limit and then sends no body, so the refusal must come
        // from the announced length.
        res.set_content_provider(kReKenshiPackageLimit + 1, "application/zip",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    });
    server.routes().Get("/releases/cut.zip", [&](const httplib::Request&, httplib::Response& res) {
        // Announces the full size but stops after two bytes, which has to be reported as an
        // interruption and not as a size mismatch.
        res.set_content_provider(archive.size(), "application/zip",
                                 [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                     sink.write("PK", 2);
                                     return false;
                                 });
    });
    testing::StalledBody stalled(server.routes(), "/releases/stalled.zip", archive, testing::StallAt::kBeforeHeaders);
    server.start();
    struct Case {
        const char* path;
        std::string_view code;
        std::string_view message;
        bool stalls = false;
    };
    const Case cases[] = {
        {"/releases/longer.zip", "RUNTIME_PACKAGE_SIZE",
         "The downloaded package size did not match the official release metadata."},
        {"/releases/shorter.zip", "RUNTIME_PACKAGE_SIZE",
         "The downloaded package size did not match the official release metadata."},
        {"/releases/other.zip", "RUNTIME_VERIFY", "The downloaded package did not match the published SHA-256 digest."},
        {"/releases/missing.zip", "RUNTIME_DOWNLOAD", "The RE_Kenshi package download failed."},
        {"/releases/announced.zip", "RUNTIME_PACKAGE_SIZE", "The download exceeds the safe package size limit."},
        {"/releases/cut.zip", "RUNTIME_DOWNLOAD", "The RE_Kenshi package download was interrupted."},
        {"/releases/stalled.zip", "RUNTIME_DOWNLOAD",
         "The RE_Kenshi package download failed. The transfer timed out: check the network connection, then try "
         "again.",
         true},
    };
    for (const auto& c : cases) {
        // Only the stalled transfer gets the short time-out: the others must not meet it on a busy machine.
        if (c.stalls) {
            server.env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "1";
        } else {
            server.env.values.erase("TALLOWBOX_TRANSFER_TIMEOUT_SECONDS");
        }
        // The same version now points at another path, while the expected size and digest stay
        // those of the real archive. That is why one extra or one missing byte gives the size
        // error.
        store(archive, c.path);
        auto result = download_re_kenshi_release(cache, "0.3.5");
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().code, c.code) << c.path;
        EXPECT_EQ(result.error().message, c.message) << c.path;
        // Partial downloads must be removed too, or the next case would start with leftovers.
        EXPECT_TRUE(version_files().empty()) << c.path;
    }
}

TEST_F(PackageDownloadTest, InstallerEntrySearch) {
    struct Case {
        std::vector<ZipEntryToWrite> entries;
        std::string installer;  // empty: not found
    };
    // The name is matched without regard to letter case, must contain "re_kenshi" and end in
    // ".exe", and must sit at the top level. In the third case the entry in folder "a" is skipped
    // and the first match in archive order wins, giving "c" and not "y". The last case shows that
    // a hyphen, another extension or a folder written with either slash rules an entry out.
    const Case cases[] = {
        {{{.name = "re_kenshi.EXE", .content = "a"}}, "a"},
        {{{.name = "Setup-RE_KENSHI-0.3.5.exe", .content = "b"}}, "b"},
        {{{.name = "a/RE_Kenshi.exe", .content = "x"},
          {.name = "RE_Kenshi_setup.exe", .content = "c"},
          {.name = "RE_Kenshi_later.exe", .content = "y"}},
         "c"},
        {{{.name = "RE-Kenshi.exe", .content = "x"},
          {.name = "RE_Kenshi.msi", .content = "x"},
          {.name = "bin/RE_Kenshi.exe", .content = "x"},
          {.name = "bin\\RE_Kenshi.exe", .content = "x"}},
         ""},
    };
    const fs::path zip = server.dir / "package.zip";
    const fs::path installer = server.dir / "out/installer.exe";
    fs::create_directories(installer.parent_path());
    for (const auto& c : cases) {
        // Both the zip and the extracted file are reused, so each successful case also shows that
        // an installer from the case before is replaced.
        testing::write_zip(zip, c.entries);
        auto extracted = extract_re_kenshi_installer(zip, installer);
        if (c.installer.empty()) {
            EXPECT_EQ(extracted.error().message, "The official package did not contain the expected installer.");
        } else {
            ASSERT_TRUE(extracted.ok()) << c.installer;
            EXPECT_EQ(testing::read_file_text(installer), c.installer);
        }
    }
}

TEST_F(PackageDownloadTest, InstallerExtractionFailures) {
    const fs::path zip = server.dir / "package.zip";
    const fs::path installer = server.dir / "out/installer.exe";
    fs::create_directories(installer.parent_path());
    struct Case {
        std::vector<ZipEntryToWrite> entries;
        // Null leaves the zip as written; otherwise this is the text to overwrite inside it.
        const char* corrupt;
        std::string_view code;
        std::string_view message;
    };
    // An encrypted entry refuses the whole archive, even though a usable installer follows it. The
    // bzip2 archive has no installer at all, yet the compression method is what gets reported. An
    // installer of zero bytes is a size error and not a missing one.
    const Case cases[] = {
        {{{.name = "a.txt", .content = "x", .encrypted = true}, {.name = "RE_Kenshi.exe", .content = "x"}},
         nullptr,
         "RUNTIME_ARCHIVE",
         "Cannot inspect the verified runtime package."},
        {{{.name = "a.txt", .content = "x", .method = ZipEntryToWrite::Method::kBzip2}},
         nullptr,
         "RUNTIME_ARCHIVE",
         "Cannot inspect the verified runtime package."},
        {{{.name = "RE_Kenshi.exe", .content = ""}},
         nullptr,
         "RUNTIME_PACKAGE_SIZE",
         "The installer size is outside the safe extraction limit."},
        {{{.name = "RE_Kenshi.exe", .content = "INSTALLER-BYTES", .method = ZipEntryToWrite::Method::kStore}},
         "INSTALLER-BYTES",
         "RUNTIME_ARCHIVE",
         "Could not extract the official installer."},
    };
    for (const auto& c : cases) {
        testing::write_zip(zip, c.entries);
        // The entry is stored uncompressed, so its text can be found in the zip. The replacement
        // has the same length and changes one letter, which leaves the zip structure intact but no
        // longer matches the recorded checksum.
        if (c.corrupt) testing::patch_bytes(zip, c.corrupt, "INSTALLER-BYTEZ");
        auto extracted = extract_re_kenshi_installer(zip, installer);
        ASSERT_FALSE(extracted.ok()) << c.message;
        EXPECT_EQ(extracted.error().code, c.code);
        EXPECT_EQ(extracted.error().message, c.message);
        EXPECT_FALSE(fs::exists(installer));
        // The folder must be empty, not just lack the installer, so a temporary file left by a
        // failed extraction would show up here.
        EXPECT_TRUE(fs::is_empty(installer.parent_path()));
    }
    testing::write_file(zip, "not a zip");
    EXPECT_EQ(extract_re_kenshi_installer(zip, installer).error().message,
              "The verified runtime package is not a valid zip archive.");
}

TEST_F(PackageDownloadTest, LateFailuresLeaveWhatWasCommittedAndTheVersionUncached) {
    server.serve(kDownload, archive);
    server.start();
    store(archive);
    {
        // Makes the rename onto the archive's final path fail. The installer is already in place
        // by then, which shows that it is committed before the archive.
        ScopedFsFault fault(FsStep::kRename, cache / "0.3.5/RE_Kenshi_v0.3.5.zip", std::errc::io_error);
        auto result = download_re_kenshi_release(cache, "0.3.5");
        EXPECT_EQ(result.error().message, "Could not commit the verified RE_Kenshi package.");
        EXPECT_EQ(version_files(), std::vector<std::string>{"re-kenshi-installer-0.3.5.exe"});
    }
    {
        // The manifest is committed last. With both other files present but no manifest, the
        // version still counts as not cached, so an unfinished download is not taken for a
        // complete one.
        ScopedFsFault fault(FsStep::kRename, cache / "0.3.5/manifest-v1.json", std::errc::io_error);
        auto result = download_re_kenshi_release(cache, "0.3.5");
        EXPECT_EQ(result.error().message, "Cannot commit runtime metadata.");
        EXPECT_EQ(version_files(), (std::vector<std::string>{"RE_Kenshi_v0.3.5.zip", "re-kenshi-installer-0.3.5.exe"}));
        EXPECT_EQ(list_re_kenshi_releases(cache)->releases[0].cacheState, CacheState::kNotCached);
    }
    ASSERT_TRUE(download_re_kenshi_release(cache, "0.3.5").ok());
    // One request for each attempt: what the two failed runs left behind was not reused, and the
    // third run succeeded over it once the faults were gone.
    EXPECT_EQ(server.hits(kDownload), 3);
}

}  // namespace
}  // namespace tallowbox::kenshi
