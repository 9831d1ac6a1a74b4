#include <gtest/gtest.h>

#include <future>

#include "support/command_harness.h"
#include "valheim/bepinex/served_releases.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// The page may prepare several profiles at once: on an empty cache, and again once the channel
// names a new release. Every preparation answers ok with the whole release, which is downloaded and
// extracted once for all of them.
TEST(BepinexCacheShared, PreparesOfSeveralProfilesAtOnceDownloadEachReleaseOnceAndAllGetItWhole) {
    testing::RuntimeServer server;
    fs::create_directories(server.dir / "no-local");
    server.env.values["TALLOWBOX_ROOT"] = (server.dir / "no-local").string();
    const ServedRelease releases[] = {serve_release(server, "first"), serve_release(server, "second")};
    server.start();
    testing::CommandHarness harness;
    const fs::path profiles = harness.storage().valheim.profiles_dir;

    constexpr int kAtOnce = 4;
    for (const auto& release : releases) {
        SCOPED_TRACE(release.name);
        announce(server, release);
        std::vector<std::future<ipc::Answer>> answers;
        for (int i = 0; i < kAtOnce; ++i) {
            answers.push_back(harness.start("prepare_valheim_profile",
                                            R"({"profileId":")" + release.name + std::to_string(i) + R"("})"));
        }
        for (int i = 0; i < kAtOnce; ++i) {
            const auto answer = answers[static_cast<std::size_t>(i)].get();
            EXPECT_EQ(answer.kind, ipc::Answer::Kind::kValue) << answer.text;
            EXPECT_EQ(testing::contents_at(profiles / (release.name + std::to_string(i)) / "BepInEx/core"),
                      release.core);
        }
        EXPECT_EQ(server.hits(release.archive_path), 1);
    }
}

}  // namespace
}  // namespace tallowbox::valheim
