// Kenshi launches that wait for the game on a real process list while thousands of short-lived
// processes come and go, and a scan that throws anyway: neither may leave the session slot
// unusable for the next Play.

#include <atomic>
#include <ios>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kenshi/session/kenshi_session.h"
#include "kenshi/kenshi_steam_app.h"
#include "platform/descendant_process_list.h"
#include "platform/process_launcher.h"
#include "platform/process_list.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/fake_clock.h"
#include "support/json_quote.h"
#include "support/linux_steam.h"
#include "support/process_churn.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::LinuxSteamMachine;

class AcceptingLauncher final : public platform::ProcessLauncher {
public:
    mutable std::atomic<int> starts{0};
    Result<void, std::error_code> start_detached(const fs::path&, const std::vector<std::string>&,
                                                 const std::vector<std::string>&) const override {
        ++starts;
        return {};
    }
};

// The real /proc list, narrowed to this test's own processes so that a kenshi_x64.exe elsewhere
// on the machine is not taken for its game; the game process is started just before the scan
// numbered `game_at` (counted from the last reset), as if Steam took a while to bring it up.
class GameComesLater final : public platform::ProcessList {
public:
    int game_at = 20;
    void reset() {
        taken_ = 0;
        game_ = -1;
    }
    pid_t game() const { return game_; }
    platform::ProcessSnapshot snapshot() const override {
        if (taken_++ == game_at) game_ = tallowbox::testing::start_named_child("kenshi_x64.exe");
        return own_.snapshot();
    }

private:
    platform::ProcProcessList real_;
    platform::DescendantProcessList own_{real_, static_cast<std::uint32_t>(::getpid())};
    mutable std::atomic<int> taken_{0};
    mutable std::atomic<pid_t> game_{-1};
};

struct KenshiOnLinuxSteam : LinuxSteamMachine {
    fs::path game = tallowbox::testing::install_steam_app(steam.second_library, kKenshiSteamAppId, "Kenshi");
    KenshiOnLinuxSteam() { tallowbox::testing::write_file(game / "kenshi_x64.exe", "MZ"); }
};

TEST(KenshiLaunchChurn, EachLaunchAmongThousandsOfShortLivedProcessesEndsWithItsOwnGame) {
    KenshiOnLinuxSteam m;
    testing::FakeClock clock;
    AcceptingLauncher launcher;
    GameComesLater processes;
    platform::ScopedPlatform scoped{{.clock = &clock, .launcher = &launcher, .processes = &processes}};
    auto storage = make_app_storage(m.dir / "data");

    int rounds = 0;
    {
        tallowbox::testing::ProcessChurn churn(3000);
        while (rounds < 2 || (!churn.done() && rounds < 200)) {
            processes.reset();
            auto& kenshi = storage->kenshi;
            auto launched = launch_kenshi(kenshi.session_slot, kenshi.backups_dir, kenshi.profiles_dir, m.game.string(),
                                          "p1", "Main", true);
            pid_t game = processes.game();
            bool running = launched && kenshi_session_status(storage->kenshi.session_slot).value().running;
            tallowbox::testing::end_named_child(game);
            ASSERT_TRUE(launched) << launched.error().code << ": " << launched.error().message;
            EXPECT_GT(game, 0);
            EXPECT_EQ(launched->process_id, static_cast<std::uint32_t>(game));
            EXPECT_TRUE(running);
            auto after = kenshi_session_status(storage->kenshi.session_slot);
            ASSERT_TRUE(after) << after.error().code;
            EXPECT_FALSE(after->running);
            ++rounds;
        }
    }
    EXPECT_GE(rounds, 2);
}

// A process list whose scans throw, as a stream read of a vanished process once did: from the
// first, or once the launcher has started Steam (in the wait for the game).
class ThrowingProcessList final : public platform::ProcessList {
public:
    explicit ThrowingProcessList(const AcceptingLauncher& launcher) : launcher_(launcher) {}
    std::atomic<bool> throwing{true};
    bool only_after_start = false;
    platform::ProcessSnapshot snapshot() const override {
        if (throwing && (!only_after_start || launcher_.starts > 0)) {
            throw std::ios_base::failure("basic_filebuf::underflow error reading the file: No such process");
        }
        return {};
    }

private:
    const AcceptingLauncher& launcher_;
};

// Neither a throw before the launch changes anything nor one in its wait for the game leaves the
// slot unusable, or a launch under way that no longer is.
TEST(KenshiLaunchChurn, ACommandThatThrowsInsideTheSlotLeavesItUsable) {
    for (bool in_the_wait : {false, true}) {
        SCOPED_TRACE(in_the_wait ? "a throw in the wait" : "a throw at the first look");
        KenshiOnLinuxSteam m;
        testing::FakeClock clock;
        AcceptingLauncher launcher;
        ThrowingProcessList processes(launcher);
        processes.only_after_start = in_the_wait;
        platform::ScopedPlatform scoped{{.clock = &clock, .launcher = &launcher, .processes = &processes}};
        tallowbox::testing::CommandHarness harness;
        std::string args = R"({"installationPath":)" + tallowbox::testing::json_quoted(m.game.string()) +
                           R"(,"profileId":"p1","profileName":"Main","enableReKenshi":true})";

        EXPECT_EQ(harness.call("launch_kenshi", args).text,
                  R"({"code":"INTERNAL_ERROR","message":"Tallowbox hit an unexpected problem. Try again."})");
        processes.throwing = false;
        EXPECT_EQ(harness.call("kenshi_session_status").text,
                  R"({"running":false,"profileId":null,"profileName":null,"processId":null,"method":null,)"
                  R"("sharedInstall":true,"explanation":null,"launching":false})");
        EXPECT_EQ(harness.call("launch_kenshi", args).text,
                  R"({"code":"LAUNCH_FAILED","message":"Timed out waiting for kenshi_x64.exe after launch. Kenshi's )"
                  R"(load order and RE_Kenshi setting are now this profile's."})");
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
