#pragma once
// A Valheim game folder, a Steam client and the game process, all stand-ins: Steam is a Linux
// Steam in a fresh HOME with its `steam` command on PATH, starting it only records the argv (and,
// when asked, makes valheim.exe appear in the fake process list), time passes only when the launch sleeps, and the
// carried Doorstop library is a stand-in of the right size.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_storage.h"
#include "platform/process_launcher.h"
#include "platform/process_list.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "support/fake_clock.h"
#include "support/fake_env.h"
#include "support/fake_process_list.h"
#include "support/fake_registry.h"
#include "support/linux_steam.h"
#include "support/temp_dir.h"
#include "valheim/session/doorstop_library.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox::valheim::testing_sessions {

struct StartedProgram {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    bool operator==(const StartedProgram&) const = default;
};

class RecordingLauncher final : public platform::ProcessLauncher {
public:
    std::error_code failure;
    std::function<void()> on_start;
    Result<void, std::error_code> start_detached(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>&) const override {
        std::lock_guard lock(mutex_);
        if (failure) return fail(failure);
        started_.push_back({program, arguments});
        if (on_start) on_start();
        return {};
    }
    std::vector<StartedProgram> started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<StartedProgram> started_;
};

inline constexpr std::uint32_t kGamePid = 4242;
inline constexpr std::uint64_t kGameStartTime = 5150;

// The game as the process list shows it while it runs.
inline platform::ProcessEntry game_process() {
    return platform::ProcessEntry{.pid = kGamePid, .name = "valheim.exe", .start_time = kGameStartTime};
}

inline std::vector<std::uint8_t> stand_in_library() {
    std::vector<std::uint8_t> bytes(kDoorstopLibrarySize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// Puts a session of `profile_id` with the game_process() into the slot, as a launch would.
inline void record_session(AppStorage& storage, const std::string& profile_id, ValheimLaunchMode mode,
                           std::vector<std::string> expected_plugins = {}) {
    auto workspace = storage.valheim.profiles_dir / profile_id;
    auto session = std::make_shared<ValheimSession>();
    session->profile_id = profile_id;
    session->profile_name = "Name " + profile_id;
    session->log_path = workspace / "BepInEx/LogOutput.log";
    session->output_log_path = workspace / "session-output.log";
    session->expected_plugins = std::move(expected_plugins);
    session->process_id = kGamePid;
    session->process_start_time = kGameStartTime;
    session->mode = mode;
    session->game_bepinex_present = true;
    **storage.valheim.session_slot.lock() = std::move(session);
}

class SessionWorld {
public:
    SessionWorld() {
        tallowbox::testing::write_file(game / "valheim.exe", "MZ");
        tallowbox::testing::use_linux_steam(env, steam);
        // Steam brings the game up; tests that want no game clear this.
        launcher.on_start = [this] { processes.add(game_process()); };
    }

    // A profile workspace with the BepInEx preloader.
    void add_profile_runtime(const std::filesystem::path& profiles_dir, const std::string& profile_id) const {
        tallowbox::testing::write_file(profiles_dir / profile_id / "BepInEx/core/BepInEx.Preloader.dll", "preloader");
    }

    tallowbox::testing::TempDir dir;
    std::filesystem::path game = dir / "common/Valheim";
    tallowbox::testing::LinuxSteam steam = tallowbox::testing::make_linux_steam(dir / "home");
    std::vector<std::uint8_t> library = stand_in_library();
    testing::FakeEnv env;
    testing::FakeRegistry registry;
    testing::FakeClock clock;
    testing::FakeProcessList processes;
    RecordingLauncher launcher;

private:
    platform::ScopedPlatform scoped_platform_{
        {.env = &env, .clock = &clock, .registry = &registry, .launcher = &launcher, .processes = &processes}};
    ScopedDoorstopLibrary scoped_library_{std::span<const std::uint8_t>(library)};
};

}  // namespace tallowbox::valheim::testing_sessions
