#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "valheim/bepinex/bepinex_cache.h"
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

class BepinexCacheOffline : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(server.dir / "no-local");
        server.env.values["TALLOWBOX_ROOT"] = (server.dir / "no-local").string();
        server.serve(channel_path("broken"), "", 500);
        server.serve(channel_path("malformed"), R"({"version":"5.4.23.5","downloadUrl":)");
        server.start();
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

// Nothing was ever downloaded: whatever is wrong with the channel, the answer says that it could
// not be reached and that the first profile needs the network once, and never sends the player
// looking for a developer's folder.
TEST_F(BepinexCacheOffline, WithNothingCachedTheAnswerSaysTheFirstProfileNeedsTheNetworkOnce) {
    for (const auto& channel : kUnusableChannels) {
        SCOPED_TRACE(channel.label);
        go_offline(channel);
        auto prepared = prepare_valheim_profile(profiles, cache, "first");
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.error().code, "RUNTIME_CATALOG_NETWORK");
        EXPECT_EQ(prepared.error().message,
                  "Tallowbox could not reach the BepInEx release channel, and no BepInEx package was downloaded "
                  "before. The first BepInEx profile needs the network once: check the connection, then try again.");
        EXPECT_TRUE(core_of("first").empty());
    }
}

}  // namespace
}  // namespace tallowbox::valheim
