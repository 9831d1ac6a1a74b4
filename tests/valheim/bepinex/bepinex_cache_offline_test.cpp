#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "core/files/disk_full.h"
#include "core/files/fs_error.h"
#include "support/log_capture.h"
#include "support/stalled_body.h"
#include "support/temp_dir.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/bepinex/bepinex_package_mark.h"
#include "valheim/bepinex/served_releases.h"
#include "valheim/profiles/profile_actions.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// A channel that cannot be used, each below its own address.
struct UnusableChannel {
    const char* label;
    const char* name;  // its address is "/<name>"; empty: a port nothing listens on
};
constexpr UnusableChannel kUnusableChannels[] = {
    {"unreachable", ""},
    {"answering 500", "broken"},
    {"answering malformed JSON", "malformed"},
};

// The answer with nothing verified in the cache, after a channel that could not be used.
constexpr std::string_view kFirstProfileNeedsTheNetwork =
    "Tallowbox could not reach the BepInEx release channel, and no BepInEx package was downloaded before. The "
    "first BepInEx profile needs the network once: check the connection, then try again.";

// A release the channel announces below "/<name>", whose archive the storage does not give as
// announced (the test serves it otherwise, or not at all).
ServedRelease announced_only(testing::RuntimeServer& server, const std::string& name) {
    ServedRelease made = make_release(server, name);
    server.serve(channel_path(name), channel_answer(server, made));
    return made;
}

// The device and inode of a folder: a package extracted again is a new folder.
std::pair<dev_t, ino_t> folder_identity(const fs::path& folder) {
    struct stat status {};
    EXPECT_EQ(::stat(folder.c_str(), &status), 0);
    return {status.st_dev, status.st_ino};
}

bool has_line(const testing::LogCapture& log, const std::string& line) {
    const auto records = log.records();
    return std::ranges::find(records, line) != records.end();
}

class BepinexCacheOffline : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(server.dir / "no-local");
        server.env.values["TALLOWBOX_ROOT"] = (server.dir / "no-local").string();
        server.serve(channel_path("broken"), "", 500);
        server.serve(channel_path("malformed"), R"({"version":"5.4.23.5","downloadUrl":)");
        server.serve(missing.archive_path, "", 404);
        server.serve(other_digest.archive_path, std::string(other_digest.archive.size(), 'z'));
        server.serve(builtin_path, "", 404);
        server.start();
    }

    // Only a transfer meant to stall gets the short time-out: the others must not meet it on a busy
    // machine.
    void stalls_time_out(bool shortly) {
        if (shortly) {
            server.env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "1";
        } else {
            server.env.values.erase("TALLOWBOX_TRANSFER_TIMEOUT_SECONDS");
        }
    }

    void go_offline(const UnusableChannel& channel) {
        if (*channel.name) {
            announce(server, channel.name);
        } else {
            server.env.values["TALLOWBOX_API_BASE"] = "https://127.0.0.1:1";
        }
    }

    // A profile prepared from the cache (and the channel); "ok" or the failure's code.
    std::string prepare(const std::string& profile) const {
        auto prepared = prepare_valheim_profile(profiles, cache, profile);
        return std::string(prepared ? "ok" : prepared.error().code);
    }

    std::map<std::string, std::string> core_of(const std::string& profile) const {
        return testing::contents_at(profiles / profile / "BepInEx/core");
    }

    testing::RuntimeServer server;
    fs::path profiles = server.dir / "profiles";
    fs::path cache = server.dir / "cache";
    ServedRelease release = serve_release(server, "release");
    // Announced by the channel, their archives not to be had as announced.
    ServedRelease missing = announced_only(server, "missing");
    ServedRelease other_digest = announced_only(server, "other-digest");
    ServedRelease stalling = announced_only(server, "stalling");
    testing::StalledBody stalled_archive{server.routes(), stalling.archive_path, stalling.archive};
    // A channel whose answer stalls half-way, below the address "/stalling-channel".
    testing::StalledBody stalled_channel{server.routes(), channel_path("stalling-channel"),
                                         channel_answer(server, release)};
    // Where the built-in release would be asked for.
    std::string builtin_path = "/runtime/bepinex/5.4.23.5/bepinex-5.4.23.5-win.zip";
};

// Once a release was downloaded and verified, a channel that cannot be used no longer stops a
// preparation: the verified package serves as it is, with no download.
TEST_F(BepinexCacheOffline, AfterOneVerifiedDownloadProfilesArePreparedWithoutTheChannel) {
    announce(server, release);
    ASSERT_EQ(prepare("online"), "ok");

    for (const auto& channel : kUnusableChannels) {
        SCOPED_TRACE(channel.label);
        go_offline(channel);
        const std::string profile = std::string("offline-") + (*channel.name ? channel.name : "unreachable");
        ASSERT_EQ(prepare(profile), "ok");
        EXPECT_EQ(core_of(profile), release.core);
    }
    EXPECT_EQ(server.hits(release.archive_path), 1);
}

// A package changed after it was marked (a file gone, another emptied, though the Preloader is
// still there) is never copied into a profile: online the release is downloaded again, offline the
// package is extracted again from the archive verified before.
TEST_F(BepinexCacheOffline, APackageChangedSinceItWasMarkedIsRebuiltBeforeItIsCopied) {
    announce(server, release);
    ASSERT_EQ(prepare("first"), "ok");
    const fs::path core = bepinex_package_dir(cache, "5.4.23.5") / "BepInEx/core";

    struct Case {
        const char* channel;  // announced before the preparation
        int downloads;        // of the archive, in all, once it is prepared
    };
    const Case cases[] = {{"release", 2}, {"broken", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        fs::remove(core / "release-1.dll");
        testing::write_file(core / "0Harmony.dll", "");
        announce(server, c.channel);
        const std::string profile = std::string("after-") + c.channel;
        ASSERT_EQ(prepare(profile), "ok");
        EXPECT_EQ(core_of(profile), release.core);
        EXPECT_EQ(server.hits(release.archive_path), c.downloads);
    }
}

// A cached file changed in place at its own size, as a disk error or a tool leaves it, is told by
// its content: the package is extracted again (offline from the archive verified before) and the
// profile gets the release as it was published.
TEST_F(BepinexCacheOffline, AFileChangedInPlaceAtItsOwnSizeIsToldByItsContent) {
    announce(server, release);
    ASSERT_EQ(prepare("first"), "ok");
    const fs::path core = bepinex_package_dir(cache, "5.4.23.5") / "BepInEx/core";

    struct Case {
        const char* channel;  // announced before the preparation
        const char* file;     // in the package's core, changed in place
        int downloads;        // of the archive, in all, once it is prepared
    };
    const Case cases[] = {
        {"release", "0Harmony.dll", 2},
        {"broken", "release-3.dll", 2},
        {"broken", "BepInEx.Preloader.dll", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.file);
        const std::string was = release.core.at(c.file);
        testing::write_file(core / c.file, std::string(was.size(), '#'));
        announce(server, c.channel);
        const std::string profile = "after-" + std::to_string(&c - cases);
        ASSERT_EQ(prepare(profile), "ok");
        EXPECT_EQ(core_of(profile), release.core);
        EXPECT_EQ(testing::read_file_text(core / c.file), was);
        EXPECT_EQ(server.hits(release.archive_path), c.downloads);
    }
}

// Marks earlier versions wrote (the archive's digest alone, or with each file's name and size but
// no digest of its content) are still read: offline such a package is extracted again from its
// archive, once, and then carries a mark with each file's digest.
TEST_F(BepinexCacheOffline, APackageMarkedByAnEarlierVersionIsRebuiltOnce) {
    announce(server, release);
    ASSERT_EQ(prepare("first"), "ok");
    const fs::path package = bepinex_package_dir(cache, "5.4.23.5");
    const fs::path mark_file = package / ".tallowbox-archive-sha256";
    const auto mark = read_bepinex_package_mark(package);
    ASSERT_TRUE(mark.has_value());
    std::string listed;
    for (const auto& file : mark->files) {
        listed += std::string(listed.empty() ? "" : ",") + R"({"name":")" + file.name + R"(","size":)" +
                  std::to_string(file.size) + "}";
    }
    const std::pair<const char*, std::string> earlier_marks[] = {
        {"digest alone", mark->archiveSha256},
        {"names and sizes", R"({"archiveSha256":")" + mark->archiveSha256 + R"(","files":[)" + listed + "]}"},
    };
    announce(server, "broken");
    int profile = 0;
    for (const auto& [label, text] : earlier_marks) {
        SCOPED_TRACE(label);
        testing::write_file(mark_file, text);
        ASSERT_EQ(prepare("p" + std::to_string(++profile)), "ok");
        EXPECT_EQ(core_of("p" + std::to_string(profile)), release.core);
        const auto rebuilt = read_bepinex_package_mark(package);
        ASSERT_TRUE(rebuilt.has_value());
        EXPECT_TRUE(
            std::ranges::all_of(rebuilt->files, [](const PackageFile& file) { return file.sha256.has_value(); }));

        // Once: the package as rebuilt is ready, and used as it is.
        const auto rebuilt_as = folder_identity(package);
        ASSERT_EQ(prepare("p" + std::to_string(++profile)), "ok");
        EXPECT_EQ(folder_identity(package), rebuilt_as);
    }
    EXPECT_EQ(server.hits(release.archive_path), 1);
}

// The channel names a release the storage cannot give (missing, sent with another digest, or
// stalling): a package verified before serves every new profile, and the log says which release
// could not be had and why.
TEST_F(BepinexCacheOffline, WhenTheAnnouncedReleaseCannotBeHadThePackageVerifiedBeforeServes) {
    announce(server, release);
    ASSERT_EQ(prepare("online"), "ok");

    struct Case {
        const ServedRelease* announced;
        std::string why;
    };
    const Case cases[] = {
        {&missing, "The BepInEx package download failed."},
        {&other_digest, "The downloaded BepInEx package did not match the published SHA-256 digest."},
        {&stalling,
         "The BepInEx package download failed. The transfer timed out: check the network connection, then try "
         "again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.announced->name);
        announce(server, *c.announced);
        stalls_time_out(c.announced == &stalling);
        testing::LogCapture log;
        const std::string profile = "while-" + c.announced->name;
        ASSERT_EQ(prepare(profile), "ok");
        EXPECT_EQ(core_of(profile), release.core);
        EXPECT_TRUE(has_line(log,
                             "[tallowbox_desktop::valheim][WARN] The BepInEx release the channel announces "
                             "(5.4.23.5, SHA-256 " +
                                 sha256_hex(c.announced->archive) + ") could not be had: " + c.why +
                                 " The package verified before (SHA-256 " + sha256_hex(release.archive) +
                                 ") is used instead."));
        EXPECT_EQ(server.hits(c.announced->archive_path) + stalled_archive.requests(), 1);
    }
    EXPECT_EQ(server.hits(release.archive_path), 1);
    stalled_archive.release();
}

// Nothing was ever downloaded: whatever is wrong with the channel, the answer says that it could
// not be reached (and that it timed out, when it did) and that the first profile needs the network
// once, and never sends the player looking for a developer's folder. The built-in release, whose
// digest is a placeholder, is never asked for: its download could never pass.
TEST_F(BepinexCacheOffline, WithNothingCachedTheAnswerSaysTheFirstProfileNeedsTheNetworkOnce) {
    for (const auto& channel : kUnusableChannels) {
        SCOPED_TRACE(channel.label);
        go_offline(channel);
        auto prepared = prepare_valheim_profile(profiles, cache, "first");
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.error().code, "RUNTIME_CATALOG_NETWORK");
        EXPECT_EQ(prepared.error().message, kFirstProfileNeedsTheNetwork);
        EXPECT_TRUE(core_of("first").empty());
    }
    EXPECT_EQ(server.hits(builtin_path), 0);
}

// A channel that stalls costs one time-out, and the answer says so: no second transfer follows it.
TEST_F(BepinexCacheOffline, WithNothingCachedAStalledChannelCostsOneTimeOutAndTheAnswerSaysSo) {
    announce(server, "stalling-channel");
    stalls_time_out(true);
    auto prepared = prepare_valheim_profile(profiles, cache, "first");
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().code, "RUNTIME_CATALOG_NETWORK");
    EXPECT_EQ(prepared.error().message,
              "Tallowbox could not reach the BepInEx release channel (the transfer timed out), and no BepInEx "
              "package was downloaded before. The first BepInEx profile needs the network once: check the "
              "connection, then try again.");
    EXPECT_EQ(stalled_channel.requests(), 1);
    EXPECT_EQ(server.hits(builtin_path), 0);
    EXPECT_EQ(server.hits(release.archive_path), 0);
    stalled_channel.release();
}

// Failures in the cache say their cause: a cache that may not be written, or a disk that is full,
// when a new release comes; and, offline, a package that has changed while its archive is gone
// says so instead of claiming nothing was downloaded.
TEST_F(BepinexCacheOffline, FailuresInTheCacheSayTheirCause) {
    announce(server, release);
    ASSERT_EQ(prepare("first"), "ok");
    const fs::path version = cache / "5.4.23.5";
    const std::string lost =
        "Tallowbox could not reach the BepInEx release channel, and the BepInEx package downloaded before has "
        "changed on disk while its verified archive is missing or changed too. Tallowbox needs the network once "
        "more to download it again: check the connection, then try again.";

    struct Case {
        const char* label;
        const char* channel;  // announced before the preparation
        std::errc error;      // of creating a file in the version's folder; none: nothing fails there
        std::string code;
        std::string message;
    };
    const Case cases[] = {
        {"may not be written", "missing", std::errc::permission_denied, "RUNTIME_CACHE_WRITE",
         "Cannot create a temporary BepInEx package. Tallowbox may not write to " + display_path(version) +
             ": check its permissions."},
        {"full", "missing", std::errc::no_space_on_device, "RUNTIME_CACHE_WRITE",
         "Cannot create a temporary BepInEx package. " + no_space_left(version)},
        {"package changed, archive gone", "broken", std::errc{}, "RUNTIME_CATALOG_NETWORK", lost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        announce(server, c.channel);
        std::optional<ScopedFsFault> refused;
        if (c.error != std::errc{}) {
            refused.emplace(FsStep::kOpen, version, c.error);
        } else {
            testing::write_file(bepinex_package_dir(cache, "5.4.23.5") / "BepInEx/core/0Harmony.dll", "changed");
            fs::remove(bepinex_archive_path(cache, "5.4.23.5"));
        }
        auto prepared = prepare_valheim_profile(profiles, cache, "p" + std::to_string(&c - cases));
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.error().code, c.code);
        EXPECT_EQ(prepared.error().message, c.message);
    }
}

}  // namespace
}  // namespace tallowbox::valheim
