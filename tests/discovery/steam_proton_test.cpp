/*
 * Checks how a program is set up to run under Proton inside a game's own prefix. The game and its
 * prefix lie in the second library while the Proton build lies in the root, so
 * proton_run_in_game_prefix has to go from the game folder to its library, on to the prefix's
 * config_info, and from there to the build's proton script. It answers with program, arguments and
 * environment, or with a ProtonMissing value for what was lacking.
 */
#include "discovery/steam_proton.h"

#include <gtest/gtest.h>

#include "support/linux_steam.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::LinuxSteamMachine;

// What config_info names decides the build: older builds kept their files in dist/, newer ones in
// files/; lines that are no absolute folder (the version) are passed over.
TEST(ProtonRun, TheBuildIsTheOneTheGamesPrefixNames) {
    struct Case {
        std::string_view what;
        std::string config_info;  // $BUILD stands for the build's folder
        bool found;
    };
    // A line that is only a slash is an absolute folder, yet it has no build folder above it, so
    // it must be refused like the relative lines.
    const Case cases[] = {
        {"files/ of a newer build", "8.0-105\n$BUILD/files/share/fonts/\n", true},
        {"dist/ of an older build", "5.13-6\n$BUILD/dist/share/fonts/\n$BUILD/dist/share/default_pfx/\n", true},
        {"without a final line feed or slash", "7.0-6\n$BUILD/files/share/fonts", true},
        {"a later line", "9.0-1\nfonts/\n\n$BUILD/files/lib/wine/\n", true},
        {"only relative lines", "8.0-105\nfiles/share/fonts/\n", false},
        {"a folder too far above", "8.0-105\n/\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        LinuxSteamMachine m;
        auto kenshi = testing::install_steam_app(m.steam.second_library, "233860", "Kenshi");
        auto proton = testing::install_proton(m.steam.root, "Proton 8.0", "exit 0\n");
        std::string info = c.config_info;
        // Each search starts again from the front, which ends only because the inserted path does
        // not itself contain the placeholder. The dist/ case goes round twice.
        for (auto at = info.find("$BUILD"); at != std::string::npos; at = info.find("$BUILD"))
            info.replace(at, 6, proton.parent_path().string());
        const auto prefix = m.steam.second_library / "steamapps/compatdata/233860";
        testing::write_file(prefix / "config_info", info);

        auto run = proton_run_in_game_prefix(kenshi, "233860", "/cache/installer.exe");
        ASSERT_EQ(run.ok(), c.found) << c.what;
        if (!c.found) {
            EXPECT_EQ(run.error(), ProtonMissing::kNoProton) << c.what;
            continue;
        }
        EXPECT_EQ(*run, (ProtonRun{proton,
                                   {"run", "/cache/installer.exe"},
                                   {"STEAM_COMPAT_DATA_PATH=" + prefix.string(),
                                    "STEAM_COMPAT_CLIENT_INSTALL_PATH=" + fs::canonical(m.steam.root).string()}}))
            << c.what;
    }
}

TEST(ProtonRun, NothingRunsWithoutAPrefixOrAStartableBuild) {
    LinuxSteamMachine m;
    auto kenshi = testing::install_steam_app(m.steam.second_library, "233860", "Kenshi");
    EXPECT_EQ(proton_run_in_game_prefix(m.dir / "Kenshi", "233860", "x.exe").error(),
              ProtonMissing::kNotInSteamLibrary);
    // The game is in a library now, but no compatdata folder has been written for it, so the
    // answer moves on to the missing prefix.
    EXPECT_EQ(proton_run_in_game_prefix(kenshi, "233860", "x.exe").error(), ProtonMissing::kNoPrefix);

    // A `proton` that is a folder, or a file nobody may run, is no build.
    const auto build = m.steam.root / "steamapps/common/Proton 8.0";
    fs::create_directories(build / "proton");
    testing::write_proton_prefix(m.steam.second_library, "233860", build / "proton");
    EXPECT_EQ(proton_run_in_game_prefix(kenshi, "233860", "x.exe").error(), ProtonMissing::kNoProton);
    fs::remove(build / "proton");
    // Unlike write_script, write_file leaves the file without the right to run.
    testing::write_file(build / "proton", "#!/bin/sh\n");
    EXPECT_EQ(proton_run_in_game_prefix(kenshi, "233860", "x.exe").error(), ProtonMissing::kNoProton);
}

}  // namespace
}  // namespace tallowbox
