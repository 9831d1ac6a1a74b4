#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "core/files/fs_error.h"
#include "support/command_harness.h"
#include "support/log_capture.h"
#include "support/stalled_body.h"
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

// Holds the thread that takes the first file step at or below a folder until let go: the work of
// one call stops there while the test sends others.
class HeldAtFirstStepBelow {
public:
    explicit HeldAtFirstStepBelow(fs::path scope) : scope_(std::move(scope)) {
        held_ = this;
        watch_fs_steps([](FsStep, const fs::path& path) { held_->on_step(path); });
    }
    ~HeldAtFirstStepBelow() {
        let_go();
        watch_fs_steps(nullptr);
    }
    HeldAtFirstStepBelow(const HeldAtFirstStepBelow&) = delete;
    HeldAtFirstStepBelow& operator=(const HeldAtFirstStepBelow&) = delete;

    void wait_held() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return holding_; });
    }
    void let_go() {
        std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }

private:
    void on_step(const fs::path& path) {
        if (!path.native().starts_with(scope_.native())) return;
        std::unique_lock lock(mutex_);
        if (holding_) return;
        holding_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return let_go_; });
    }

    const fs::path scope_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool let_go_ = false;
    static inline HeldAtFirstStepBelow* held_ = nullptr;
};

// p0 has its runtime; the channel announces a new release, whose archive stalls half-way. The
// preparation of p1 holds the cache (stopped at its first step there) while those of p2 and p3
// wait for it: the second preparation of p0 and a read of p0 answer meanwhile, since p0 needs
// nothing from the cache. Then p1's transfer stalls until its time-out, which a test setting makes
// short: all three answer after that one time-out with the release verified before, the archive
// was asked for once, and the log says once why the announced release was not used.
TEST(BepinexCacheShared, AStalledTransferIsPaidOnceAndNothingButThePreparationsWaitingForItWaits) {
    testing::RuntimeServer server;
    fs::create_directories(server.dir / "no-local");
    server.env.values["TALLOWBOX_ROOT"] = (server.dir / "no-local").string();
    const ServedRelease before = serve_release(server, "before");
    const ServedRelease stalling = make_release(server, "stalling");
    server.serve(channel_path(stalling.name), channel_answer(server, stalling));
    testing::StalledBody stalled(server.routes(), stalling.archive_path, stalling.archive);
    server.start();
    testing::CommandHarness harness;
    auto prepare = [&](const std::string& profile) {
        return harness.start("prepare_valheim_profile", R"({"profileId":")" + profile + R"("})");
    };
    announce(server, before);
    ASSERT_EQ(prepare("p0").get().kind, ipc::Answer::Kind::kValue);

    // Short only from here on, so that p0's own download never meets it on a busy machine.
    server.env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "1";
    announce(server, stalling);
    HeldAtFirstStepBelow held(harness.storage().valheim.bepinex_cache_dir / "5.4.23.5");
    auto p1 = prepare("p1");
    held.wait_held();
    auto p2 = prepare("p2");
    auto p3 = prepare("p3");
    while (harness.storage().valheim.bepinex_fetches.waiting() < 2) std::this_thread::yield();

    auto p0 = prepare("p0");
    auto read = harness.start("valheim_profile_has_bepinex", R"({"profileId":"p0"})");
    EXPECT_EQ(p0.get().kind, ipc::Answer::Kind::kValue);
    EXPECT_EQ(read.get().text, "true");

    testing::LogCapture log;
    held.let_go();
    for (auto* waiting : {&p1, &p2, &p3}) EXPECT_EQ(waiting->get().kind, ipc::Answer::Kind::kValue);
    for (const char* profile : {"p1", "p2", "p3"}) {
        EXPECT_EQ(testing::contents_at(harness.storage().valheim.profiles_dir / profile / "BepInEx/core"), before.core);
    }
    EXPECT_EQ(stalled.requests(), 1);
    EXPECT_EQ(std::ranges::count_if(log.records(),
                                    [](const std::string& line) {
                                        return line.find("The transfer timed out") != std::string::npos &&
                                               line.find("could not be had") != std::string::npos;
                                    }),
              1);
    stalled.release();
}

}  // namespace
}  // namespace tallowbox::valheim
