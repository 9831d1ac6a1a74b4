/*
 * Runs Play for Kenshi and the session status that follows it on a fake machine, with a fake
 * clock, process list, launcher and Steam install. A launch checks the folder and finds a Steam
 * that can start it, switches the game's files to the profile, asks the launcher to start Steam,
 * then polls the process list until the game appears or time runs out. The session slot in the
 * storage ties this together: a launch fills it, and a status call empties it once the game is
 * gone. Many tests therefore compare files, recorded starts and the slot after a refusal, to show
 * how far the launch got.
 */
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>

#include "kenshi/session/kenshi_session.h"
#include "kenshi/kenshi_steam_app.h"
#include "kenshi/play/last_applied.h"
#include "platform/process_launcher.h"
#include "platform/process_list.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/fake_clock.h"
#include "support/fake_machine.h"
#include "support/fake_process_list.h"
#include "support/json_quote.h"
#include "support/kenshi_fixture.h"
#include "support/linux_steam.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::write_file;

// The defaulted comparison lets a test compare the whole list of starts, so an extra start fails
// just as a wrong argument does.
struct Start {
    fs::path program;
    std::vector<std::string> arguments;
    bool operator==(const Start&) const = default;
};

class RecordingLauncher final : public platform::ProcessLauncher {
public:
    // Mutable because start_detached is const in the interface, yet has to record.
    mutable std::vector<Start> starts;
    // The default value means no error, so starts succeed until a test sets one.
    std::error_code refusal;
    // The last parameter is unnamed and goes unrecorded, so the starts compared in these tests say
    // nothing about it.
    Result<void, std::error_code> start_detached(const fs::path& program, const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>&) const override {
        return record({program, arguments});
    }

private:
    Result<void, std::error_code> record(Start start) const {
        // A refused start is not recorded, so starts holds the accepted ones only.
        if (refusal) return fail(refusal);
        starts.push_back(std::move(start));
        return {};
    }
};

// The start time matters as much as the id: a session is tied to both, and a test of a reused id
// passes a different time.
platform::ProcessEntry kenshi_process(std::uint32_t pid, std::string name = "kenshi_x64.exe",
                                      std::uint64_t start_time = 1000) {
    return platform::ProcessEntry{.pid = pid, .name = std::move(name), .start_time = start_time};
}

// Kenshi in the second library of a Linux Steam, with the stand-in `steam` on PATH.
struct LaunchFixture : tallowbox::testing::FakeMachine {
    testing::FakeClock clock;
    testing::FakeProcessList processes;
    RecordingLauncher launcher;
    // Holds pointers to the three fakes above, so it must be declared after them: it is then built
    // last and destroyed first.
    platform::ScopedPlatform scoped{{.clock = &clock, .launcher = &launcher, .processes = &processes}};
    // What is saved lives under this folder, while the session slot lives in the object. Making
    // the storage again on the same folder thus acts as a restart.
    std::unique_ptr<AppStorage> storage = make_app_storage(dir / "data");
    tallowbox::testing::LinuxSteam steam = tallowbox::testing::make_linux_steam(dir / "home");
    fs::path library = steam.second_library;
    fs::path game = tallowbox::testing::install_steam_app(library, kKenshiSteamAppId, "Kenshi");

    LaunchFixture() {
        tallowbox::testing::use_linux_steam(env, steam);
        write_file(game / "kenshi_x64.exe", "MZ");
        // An unrelated process, so the search for the game has something to pass over.
        processes.add({.pid = 1, .name = "init"});
    }
    // The Windows form: the registry names a root that holds steam.exe.
    void use_windows_steam() {
        write_file(dir / "Steam" / "steam.exe", "MZ");
        registry.set(platform::RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath",
                     (dir / "Steam").string());
    }
    // The game shows up in the process list once the launcher has started something more.
    void game_appears_after_start(std::uint32_t pid) {
        // The hook remembers how many starts there were when it was set. With none so far, the
        // launch's first look sees 0 == 0 and finds no game; after Steam is started the count is
        // 1, and the next look adds the process, once. A second launch in the same test needs the
        // hook set again, since added stays true. The capitals in the name check that the match
        // ignores case.
        processes.before_snapshot = [this, pid, started = launcher.starts.size(), added = false](int) mutable {
            if (added || launcher.starts.size() == started) return;
            processes.add(kenshi_process(pid, "KENSHI_X64.EXE"));
            added = true;
        };
    }
    // Uses the fixture's own game path; tests that spell the folder differently call launch_kenshi
    // directly.
    Result<KenshiLaunchResult> launch(bool re_kenshi = false, const std::string& id = "p1") {
        auto& kenshi = storage->kenshi;
        return launch_kenshi(kenshi.session_slot, kenshi.backups_dir, kenshi.profiles_dir, game.string(), id, "Main",
                             re_kenshi);
    }
    KenshiSessionStatus status() { return kenshi_session_status(storage->kenshi.session_slot).value(); }
};

TEST(KenshiLaunch, AFolderInALinuxSteamLibraryStartsThroughTheSteamCommand) {
    LaunchFixture f;
    f.game_appears_after_start(4242);
    auto launched = f.launch();
    ASSERT_TRUE(launched) << launched.error().message;
    // With RE_Kenshi off the start carries --norekenshi; the test that turns it on expects only
    // the first two arguments.
    EXPECT_EQ(f.launcher.starts,
              (std::vector<Start>{{f.steam.steam_command, {"-applaunch", "233860", "--norekenshi"}}}));
    // The backup folder is named after the clock, and the fake one starts at the epoch, hence
    // 19700101T000000Z. The profile had no mods.cfg before, so it is reported as seeded, and with
    // no earlier Play the previous profile is null.
    EXPECT_EQ(json::write_compact(*launched),
              R"({"profileId":"p1","profileName":"Main","processId":4242,"executable":")" +
                  f.steam.steam_command.string() +
                  R"(","method":"steam","sharedInstall":true,)"
                  R"("installationPath":")" +
                  f.game.string() + R"(","reKenshiEnabled":false,"backupPath":")" +
                  (f.storage->kenshi.backups_dir / "19700101T000000Z").string() +
                  R"(","modsCfgSeeded":true,"modsCfgApplied":true,"profileModsCfgPath":")" +
                  (f.storage->kenshi.profiles_dir / "p1" / "mods.cfg").string() +
                  R"(","previousProfileId":null,"previousProfileName":null,"switchedFromOtherProfile":false})");
    EXPECT_EQ(json::write_compact(f.status()),
              R"({"running":true,"profileId":"p1","profileName":"Main","processId":4242,"method":"steam",)"
              R"("sharedInstall":true,"explanation":"Kenshi session. Tallowbox applied this profile enable list and )"
              R"(RE_Kenshi on/off to the shared install before launch. Other mod folders on disk stay; saves are not )"
              R"(isolated yet.","launching":false})");

    // Nothing announces the end of the game. The status call notices that the process is gone,
    // answers with an empty session and leaves the slot empty, which the last check confirms.
    f.processes.remove(4242);
    EXPECT_EQ(json::write_compact(f.status()),
              R"({"running":false,"profileId":null,"profileName":null,"processId":null,"method":null,)"
              R"("sharedInstall":true,"explanation":null,"launching":false})");
    EXPECT_FALSE(**f.storage->kenshi.session_slot.lock());
}

// Players reach the game through links (another drive) and paths with dots; each is the game in
// the library the inspection found, and the result shows the folder as it was given.
TEST(KenshiLaunch, EverySpellingOfTheGameFolderReachesItsSteamLibrary) {
    struct Case {
        const char* what;
        bool game_moved_behind_a_link;  // <library>/steamapps/common/Kenshi links to the game elsewhere
        // A plain function pointer, because each case builds its own fixture and the path can be
        // spelled only once that exists.
        fs::path (*spell)(const LaunchFixture&);
    };
    const Case cases[] = {
        {"a trailing /./", false, [](const LaunchFixture& f) { return f.game / "." / ""; }},
        {"./ inside", false, [](const LaunchFixture& f) { return f.library / "steamapps/common/./Kenshi"; }},
        {"..", false, [](const LaunchFixture& f) { return f.game / "data/.."; }},
        {".. across the library", false,
         [](const LaunchFixture& f) { return f.library / "steamapps/common/../common/Kenshi"; }},
        {"a link to the game folder", false, [](const LaunchFixture& f) { return f.dir / "Kenshi link"; }},
        {"a link to the game folder, then ..", false,
         [](const LaunchFixture& f) { return f.dir / "Kenshi link/data/.."; }},
        {"the library's own link", true, [](const LaunchFixture& f) { return f.game; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchFixture f;
        // The data folder must exist for the spellings that go through data/.. to resolve on disk.
        fs::create_directories(f.game / "data");
        fs::create_directory_symlink(f.game, f.dir / "Kenshi link");
        if (c.game_moved_behind_a_link) {
            // The folder is moved first so that its name is free for the link. The path f.game
            // stays the same, but now leads out of the library, and the launch must still count it
            // as being in there.
            fs::rename(f.game, f.dir / "Kenshi elsewhere");
            fs::create_directory_symlink(f.dir / "Kenshi elsewhere", f.game);
        }
        f.game_appears_after_start(99);
        const auto spelling = c.spell(f);
        auto& kenshi = f.storage->kenshi;
        auto launched = launch_kenshi(kenshi.session_slot, kenshi.backups_dir, kenshi.profiles_dir, spelling.string(),
                                      "p1", "Main", false);
        ASSERT_TRUE(launched) << launched.error().message;
        EXPECT_EQ(f.launcher.starts,
                  (std::vector<Start>{{f.steam.steam_command, {"-applaunch", "233860", "--norekenshi"}}}));
        EXPECT_EQ(launched->installation_path, spelling.string());
    }
}

TEST(KenshiLaunch, AFolderOutsideASteamLibraryIsRefusedBeforeAnythingChanges) {
    LaunchFixture f;
    fs::path loose = f.dir / "Games" / "Kenshi";
    // The folder has to be a valid install; otherwise the launch would stop at the installation
    // check with INSTALL_INVALID and never reach the question of the Steam library.
    tallowbox::testing::make_valid_kenshi(loose);
    auto& kenshi = f.storage->kenshi;
    auto launched = launch_kenshi(kenshi.session_slot, kenshi.backups_dir, kenshi.profiles_dir, loose.string(), "p1",
                                  "Main", false);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().code, "LAUNCH_FAILED");
    EXPECT_EQ(launched.error().message,
              "This Kenshi folder is not in a Steam library, and kenshi_x64.exe is a Windows program that Tallowbox "
              "cannot start by itself on Linux. Install Kenshi through Steam (it runs under Proton), connect that "
              "folder, then try Play again.");
    EXPECT_FALSE(fs::exists(f.storage->kenshi.backups_dir));
    EXPECT_EQ(tallowbox::testing::read_file_text(loose / "data" / "mods.cfg"), "");
    EXPECT_TRUE(f.launcher.starts.empty());
}

TEST(KenshiLaunch, ASteamExeInARegistryRootIsStillTakenFirst) {
    LaunchFixture f;
    // The Linux Steam from the fixture is still there, so both could start the game and the test
    // shows which one is preferred.
    f.use_windows_steam();
    f.game_appears_after_start(7);
    auto launched = f.launch(true);
    ASSERT_TRUE(launched) << launched.error().message;
    EXPECT_EQ(f.launcher.starts, (std::vector<Start>{{f.dir / "Steam" / "steam.exe", {"-applaunch", "233860"}}}));
    EXPECT_EQ(launched->method, KenshiLaunchMethod::kSteam);
    EXPECT_EQ(launched->executable, (f.dir / "Steam" / "steam.exe").string());
}

// Everything a Play changes: the game's two files, the record and the backups beside it.
std::map<std::string, std::string> play_changes(const LaunchFixture& f) {
    // Both folders go into one map, with a prefix that keeps backup names from overwriting the
    // game's. One comparison then catches a file changed, added or removed in either.
    auto game = tallowbox::testing::contents_at(f.game);
    for (auto& [name, content] : tallowbox::testing::contents_at(f.storage->kenshi.backups_dir)) {
        game["backups/" + name] = content;
    }
    return game;
}

// A machine where no Steam can start the game is refused before the game folder changes: its load
// order, plug-in list, the last Play's record and the backups stay exactly as they were.
TEST(KenshiLaunch, WithoutSteamNothingChanges) {
    struct Case {
        const char* what;
        bool flatpak_root;  // Steam as a Flatpak, without the flatpak command
        std::string message;
    };
    const Case cases[] = {
        {"no steam command", false, "Steam was not found. Install Steam or repair its install, then try Play again."},
        {"a Flatpak Steam without flatpak", true,
         "Steam is installed as a Flatpak, but the flatpak command was not found. Install Flatpak, then try Play "
         "again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LaunchFixture f;
        write_file(f.game / "Plugins_x64.cfg", "Plugin=RenderSystem_Direct3D11\n");
        write_file(f.storage->kenshi.profiles_dir / "p0" / "mods.cfg", "first.mod\n");
        write_file(f.storage->kenshi.profiles_dir / "p1" / "mods.cfg", "second.mod\n");
        f.game_appears_after_start(99);
        // A complete first Play leaves a record and a backup that a later one could disturb. Its
        // game is then removed from the process list, so that the refusal comes from the missing
        // Steam and not from a running session.
        ASSERT_TRUE(f.launch(false, "p0"));
        f.processes.remove(99);
        fs::remove(f.steam.steam_command);
        if (c.flatpak_root)
            fs::create_directories(f.steam.home / ".var/app/com.valvesoftware.Steam/.local/share/Steam");
        const auto before = play_changes(f);
        // Backup names go down to the second, so a backup wrongly made by the second Play would
        // appear under a new name.
        f.clock.time += 1s;

        // Both the profile and the RE_Kenshi switch differ from the first Play, so a switch made
        // too early would show in the files.
        auto launched = f.launch(true, "p1");
        ASSERT_FALSE(launched);
        EXPECT_EQ(launched.error().code, "STEAM_NOT_FOUND");
        EXPECT_EQ(launched.error().message, c.message);
        EXPECT_EQ(play_changes(f), before);
        EXPECT_EQ(read_last_applied_record(f.storage->kenshi.backups_dir).value()->profile_id, "p0");
        // The one start is that of the first Play.
        EXPECT_EQ(f.launcher.starts.size(), 1u);
        EXPECT_FALSE(**f.storage->kenshi.session_slot.lock());
    }
}

// A Kenshi that no Play of this run started (from Steam, or before Tallowbox restarted) reads the
// files Play would switch, and is no session of the profile: Play is refused before anything
// changes, and runs once that game has ended.
TEST(KenshiLaunch, AGameRunningOutsideTallowboxIsRefusedBeforeAnythingChanges) {
    LaunchFixture f;
    write_file(f.game / "Plugins_x64.cfg", "Plugin=RenderSystem_Direct3D11\n");
    write_file(f.storage->kenshi.profiles_dir / "p0" / "mods.cfg", "first.mod\n");
    write_file(f.storage->kenshi.profiles_dir / "p1" / "mods.cfg", "second.mod\n");
    f.game_appears_after_start(99);
    ASSERT_TRUE(f.launch(false, "p0"));
    // Tallowbox restarts while that game runs: the new run knows no session.
    f.storage = make_app_storage(f.dir / "data");
    // Taken after the restart, so a change can only come from the refused launch.
    const auto before = play_changes(f);
    f.clock.time += 1s;

    auto launched = f.launch(true, "p1");
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().code, "SESSION_ACTIVE");
    EXPECT_EQ(launched.error().message,
              "Kenshi is already running, started outside Tallowbox or before Tallowbox was restarted. Close the game "
              "first, then try Play again.");
    EXPECT_EQ(play_changes(f), before);
    EXPECT_EQ(f.launcher.starts.size(), 1u);
    // The process is in the list, but without a session in the slot it is not reported as one.
    EXPECT_FALSE(f.status().running);

    f.processes.remove(99);
    // The earlier hook has already added its process, so a new one is set; it counts from the one
    // start made so far.
    f.game_appears_after_start(100);
    auto after = f.launch(true, "p1");
    ASSERT_TRUE(after) << after.error().message;
    EXPECT_EQ(after->process_id, 100u);
    EXPECT_EQ(tallowbox::testing::read_file_text(f.game / "data" / "mods.cfg"), "second.mod\n");
}

TEST(KenshiLaunch, ASecondLaunchWhileTheGameRunsChangesNothing) {
    LaunchFixture f;
    f.game_appears_after_start(99);
    ASSERT_TRUE(f.launch());
    // The second launch keeps the same clock time, so the folder entries are counted and, further
    // down, the absence of a folder for p2 is checked too.
    auto backups = std::distance(fs::directory_iterator(f.storage->kenshi.backups_dir), fs::directory_iterator());

    auto again = f.launch(false, "p2");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, "SESSION_ACTIVE");
    EXPECT_EQ(again.error().message,
              "Kenshi is already running from Tallowbox. Exit that session before launching again.");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.storage->kenshi.backups_dir), fs::directory_iterator()), backups);
    EXPECT_FALSE(fs::exists(f.storage->kenshi.profiles_dir / "p2"));
    EXPECT_EQ(f.launcher.starts.size(), 1u);
    EXPECT_EQ(f.status().profile_id, "p1");
}

TEST(KenshiLaunch, AProcessIdTakenOverByAnotherProgramEndsTheSession) {
    LaunchFixture f;
    f.game_appears_after_start(99);
    ASSERT_TRUE(f.launch());
    f.processes.remove(99);
    // The id is in use again, but the name is not the game's, so the id alone must not keep the
    // session alive.
    f.processes.add({.pid = 99, .name = "bash"});
    EXPECT_FALSE(f.status().running);
}

TEST(KenshiLaunch, AProcessIdReusedByAnotherKenshiIsNotTheGame) {
    LaunchFixture f;
    f.game_appears_after_start(99);
    ASSERT_TRUE(f.launch());
    EXPECT_TRUE(f.status().running);
    f.processes.remove(99);
    // Id and name both match this time. Only the start time tells the two apart: 1000 for the game
    // that was launched, 2000 for this one.
    f.processes.add(kenshi_process(99, "kenshi_x64.exe", 2000));
    EXPECT_FALSE(f.status().running);
    EXPECT_FALSE(**f.storage->kenshi.session_slot.lock());
}

// After a launch that fails once the game folder was switched, the game holds the profile's load
// order and RE_Kenshi switch, recorded as applied; the answer says so.
void expect_the_profile_applied(const LaunchFixture& f) {
    EXPECT_EQ(tallowbox::testing::read_file_text(f.game / "data" / "mods.cfg"), "chosen.mod\n");
    // Callers put a single RE_Kenshi plug-in line in this file and launch with RE_Kenshi off,
    // which takes the line out and leaves the file empty.
    EXPECT_EQ(tallowbox::testing::read_file_text(f.game / "Plugins_x64.cfg"), "");
    EXPECT_EQ(read_last_applied_record(f.storage->kenshi.backups_dir).value()->profile_id, "p1");
}

TEST(KenshiLaunch, NoGameWithinNinetySecondsIsATimeout) {
    LaunchFixture f;
    write_file(f.storage->kenshi.profiles_dir / "p1" / "mods.cfg", "chosen.mod\n");
    write_file(f.game / "Plugins_x64.cfg", "Plugin=RE_Kenshi\n");
    // The wait runs on the fake steady clock, so the test can demand exactly 90 seconds without
    // spending them. No hook is set here, so the game never appears.
    auto started = f.clock.steady;
    auto launched = f.launch();
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().code, "LAUNCH_FAILED");
    EXPECT_EQ(launched.error().message,
              "Timed out waiting for kenshi_x64.exe after launch. Kenshi's load order and RE_Kenshi setting are now "
              "this profile's.");
    EXPECT_EQ(f.clock.steady - started, 90s);
    // One look for a game already running, then one every half second of the wait.
    EXPECT_EQ(f.processes.snapshots_taken(), 1 + 180);
    EXPECT_FALSE(**f.storage->kenshi.session_slot.lock());
    expect_the_profile_applied(f);
}

TEST(KenshiLaunch, StartFailuresNameSteam) {
    struct Case {
        bool windows_steam;
        std::errc error;
        std::string code;
        std::string message;
    };
    // Starting Steam comes after the game folder is switched, so each of these messages has to
    // tell the player that the files have changed.
    const std::string now_this_profile = " Kenshi's load order and RE_Kenshi setting are now this profile's.";
    // Lack of permission has its own code and wording; the other error gives the same answer for
    // either form of Steam.
    const Case cases[] = {
        {false, std::errc::permission_denied, "PERMISSION_FAILURE",
         "Tallowbox does not have permission to start Steam." + now_this_profile},
        {false, std::errc::io_error, "STEAM_NOT_FOUND",
         "Steam could not be started. Confirm Steam is installed, then try Play again." + now_this_profile},
        {true, std::errc::io_error, "STEAM_NOT_FOUND",
         "Steam could not be started. Confirm Steam is installed, then try Play again." + now_this_profile},
    };
    for (const auto& c : cases) {
        LaunchFixture f;
        write_file(f.storage->kenshi.profiles_dir / "p1" / "mods.cfg", "chosen.mod\n");
        write_file(f.game / "Plugins_x64.cfg", "Plugin=RE_Kenshi\n");
        if (c.windows_steam) f.use_windows_steam();
        // Steam itself is found in each case, so the launch gets as far as the start and fails
        // there.
        f.launcher.refusal = std::make_error_code(c.error);
        auto launched = f.launch();
        ASSERT_FALSE(launched) << c.message;
        EXPECT_EQ(launched.error().code, c.code);
        EXPECT_EQ(launched.error().message, c.message);
        // Only the look for a game already running: no wait.
        EXPECT_EQ(f.processes.snapshots_taken(), 1);
        expect_the_profile_applied(f);
    }
}

TEST(KenshiLaunch, TheInstallationIsCheckedBeforeThePlay) {
    LaunchFixture f;
    // Steam and its library are intact, so the missing program is the sole reason for the refusal,
    // and it comes before any backup or start.
    fs::remove(f.game / "kenshi_x64.exe");
    auto launched = f.launch();
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().code, "INSTALL_INVALID");
    EXPECT_FALSE(fs::exists(f.storage->kenshi.backups_dir));
    EXPECT_TRUE(f.launcher.starts.empty());
}

TEST(KenshiLaunch, AFolderWhoseSteamLibraryVanishedSaysSoWithItsPlace) {
    LaunchFixture f;
    // The library's drive unmounted: nothing of it is left.
    fs::remove_all(f.library);
    auto launched = f.launch();
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().code, "INSTALL_INVALID");
    // The message names both the library and the game folder, unlike the shorter one for a folder
    // such as /nowhere, which belongs to no library here.
    EXPECT_EQ(launched.error().message, "Kenshi's Steam library " + f.library.string() + " is missing, and with it " +
                                            f.game.string() +
                                            ". If that library is on a drive that is not mounted, mount it; "
                                            "otherwise choose the Kenshi folder again.");
    EXPECT_FALSE(fs::exists(f.storage->kenshi.backups_dir));
    EXPECT_TRUE(f.launcher.starts.empty());
}

TEST(KenshiLaunch, APoisonedSlotAnswersSessionLock) {
    LaunchFixture f;
    // Both the launch and the status must answer with an error when the slot's lock is poisoned,
    // instead of using what the slot holds.
    f.storage->kenshi.session_slot.lock()->poison();
    for (auto code : {f.launch().error().code, kenshi_session_status(f.storage->kenshi.session_slot).error().code}) {
        EXPECT_EQ(code, "SESSION_LOCK");
    }
    EXPECT_EQ(kenshi_session_status(f.storage->kenshi.session_slot).error().message, "Launch state is unavailable.");
}

// A clock whose first sleep (a launch's first pause in its wait for the game) holds until the test
// lets it go, and tells the test once it holds; every sleep then passes at once. Other commands
// read the time meanwhile.
class FirstSleepHeld final : public platform::Clock {
public:
    mutable std::promise<void> asleep;
    // Declared before wake_, which takes its future from this promise during initialisation.
    std::promise<void> wake;
    system_clock::time_point now() const override {
        std::lock_guard lock(mutex_);
        return time_;
    }
    steady_clock::time_point steady_now() const override {
        std::lock_guard lock(mutex_);
        return steady_;
    }
    void sleep_for(milliseconds duration) const override {
        // The first caller signals and then blocks inside call_once. Another thread that sleeps
        // meanwhile would block here too, until the test sets wake.
        std::call_once(first_, [this] {
            asleep.set_value();
            wake_.wait();
        });
        // Locked only after the wait. Holding the mutex while asleep would block now and
        // steady_now, and with them the commands the test runs in the meantime.
        std::lock_guard lock(mutex_);
        time_ += duration;
        steady_ += duration;
    }

private:
    // Guards the two times below, which the launch's thread moves forward while other commands
    // read them.
    mutable std::mutex mutex_;
    mutable std::once_flag first_;
    mutable system_clock::time_point time_;
    mutable steady_clock::time_point steady_;
    std::shared_future<void> wake_ = wake.get_future().share();
};

// Once the game folder holds the profile, Play's wait for a game that never comes holds nothing
// other commands need: the status answers at once that the launch is under way, the same profile's
// load order is set and a mod is installed into the game for another profile, while a second Play
// is refused before it changes the game folder under the launch. The wait then ends as before.
TEST(KenshiLaunch, TheWaitForTheGameHoldsNothingOtherCommandsNeed) {
    LaunchFixture f;
    FirstSleepHeld clock;
    // Replaces only the clock; the fixture's launcher and process list stay in use, which is why
    // the start is still counted there.
    platform::ScopedPlatform held_clock{{.clock = &clock}};
    tallowbox::testing::CommandHarness harness;
    // The commands work on the harness's storage and not the fixture's, so the profiles have to be
    // written here.
    const auto& kenshi = harness.storage().kenshi;
    write_file(kenshi.profiles_dir / "p1" / "mods.cfg", "chosen.mod\n");
    write_file(kenshi.profiles_dir / "p2" / "mods.cfg", "other.mod\n");
    write_file(f.dir / "downloads" / "Walls" / "Walls.mod", "walls");
    const auto game = tallowbox::testing::json_quoted(f.game.string());
    const auto play = [&](const std::string& id) {
        return R"({"installationPath":)" + game + R"(,"profileId":")" + id +
               R"(","profileName":"Main","enableReKenshi":true})";
    };

    auto launched = harness.start("launch_kenshi", play("p1"));
    // Returns once the launch is in its first pause. By then the game folder is switched and Steam
    // has been started, so the calls below meet a launch that is under way. They use EXPECT, since
    // returning early would destroy the harness with the launch still asleep.
    clock.asleep.get_future().wait();
    EXPECT_EQ(harness.call("kenshi_session_status").text,
              R"({"running":false,"profileId":"p1","profileName":"Main","processId":null,"method":"steam",)"
              R"("sharedInstall":true,"explanation":"Kenshi is starting. Tallowbox applied this profile enable list )"
              R"(and RE_Kenshi on/off to the shared install and waits for kenshi_x64.exe to appear.",)"
              R"("launching":true})");
    // Changes the profile's own list only. The game keeps chosen.mod, as checked below, and
    // later.mod is found in the profile at the end.
    EXPECT_EQ(harness.call("set_kenshi_profile_load_order", R"({"profileId":"p1","modules":["later.mod"]})").kind,
              ipc::Answer::Kind::kValue);
    const auto installed = harness.call("install_kenshi_mod_folder",
                                        R"({"profileId":"p2","installationPath":)" + game + R"(,"sourceFolder":)" +
                                            tallowbox::testing::json_quoted((f.dir / "downloads" / "Walls").string()) +
                                            "}");
    EXPECT_EQ(installed.kind, ipc::Answer::Kind::kValue) << installed.text;
    EXPECT_EQ(tallowbox::testing::read_file_text(f.game / "mods" / "Walls" / "Walls.mod"), "walls");
    // The wording differs from that for a running game, because here the slot holds a launch that
    // has not found its process yet.
    EXPECT_EQ(harness.call("launch_kenshi", play("p2")).text,
              R"({"code":"SESSION_ACTIVE","message":"Tallowbox is already starting Kenshi. Wait until the game runs )"
              R"(or that launch gives up, then try again."})");
    EXPECT_EQ(tallowbox::testing::read_file_text(f.game / "data" / "mods.cfg"), "chosen.mod\n");
    EXPECT_EQ(f.launcher.starts.size(), 1u);
    // A zero wait that times out proves the launch had not finished, so the calls above really ran
    // during its wait.
    EXPECT_EQ(launched.wait_for(seconds(0)), std::future_status::timeout) << "the Play is no longer waiting";

    // From here each sleep returns at once and only moves the clock, so the launch quickly reaches
    // its timeout.
    clock.wake.set_value();
    EXPECT_EQ(launched.get().text,
              R"({"code":"LAUNCH_FAILED","message":"Timed out waiting for kenshi_x64.exe after launch. Kenshi's load )"
              R"(order and RE_Kenshi setting are now this profile's."})");
    EXPECT_EQ(harness.call("kenshi_session_status").text,
              R"({"running":false,"profileId":null,"profileName":null,"processId":null,"method":null,)"
              R"("sharedInstall":true,"explanation":null,"launching":false})");
    // The failed launch must not write its older list back over the profile.
    EXPECT_EQ(tallowbox::testing::read_file_text(kenshi.profiles_dir / "p1" / "mods.cfg"), "later.mod\n");
}

TEST(KenshiLaunch, TheCommandsAreRouted) {
    tallowbox::testing::CommandHarness harness;
    testing::FakeProcessList processes;
    // An empty process list keeps the answers independent of what runs on the real machine.
    platform::ScopedPlatform scoped{{.processes = &processes}};
    EXPECT_EQ(harness.call("kenshi_session_status").text,
              R"({"running":false,"profileId":null,"profileName":null,"processId":null,"method":null,)"
              R"("sharedInstall":true,"explanation":null,"launching":false})");
    auto launched = harness.call(
        "launch_kenshi",
        R"({"installationPath":"/nowhere","profileId":"p1","profileName":"Main","enableReKenshi":true})");
    EXPECT_EQ(launched.text,
              R"({"code":"INSTALL_INVALID","message":"Kenshi's folder /nowhere no longer exists. Choose the Kenshi )"
              R"(folder again."})");
}

TEST(KenshiSession, LaunchMethodWireStrings) {
    // An absent method is written as null, the form the status uses when there is no session.
    EXPECT_EQ(json::write_compact(std::optional<KenshiLaunchMethod>()), "null");
    EXPECT_EQ(json::write_compact(KenshiLaunchMethod::kSteam), "\"steam\"");
}

}  // namespace
}  // namespace tallowbox::kenshi
