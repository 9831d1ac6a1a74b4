/*
 * Runs Steam discovery against a made-up Linux home: which folders count as Steam roots and in
 * what order, which libraries a game is found in, and which program starts the client. Each test
 * builds a LinuxSteamMachine and then changes links, folders or environment values before asking.
 * The discovery functions take no machine as an argument, so they see it only through shared
 * state: the machine has to exist before the first call and live until the last.
 */
#include <gtest/gtest.h>

#include "discovery/steam.h"
#include "discovery/steam_client.h"
#include "discovery/steam_linux_roots.h"
#include "support/linux_steam.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::LinuxSteamMachine;

fs::path flatpak_root(const fs::path& home) { return home / ".var/app/com.valvesoftware.Steam/.local/share/Steam"; }

TEST(LinuxSteam, BothGamesAreFoundInTheRootAndTheSecondLibrary) {
    LinuxSteamMachine m;
    auto valheim = testing::install_steam_app(m.steam.root, "892970", "Valheim");
    auto kenshi = testing::install_steam_app(m.steam.second_library, "233860", "Kenshi");

    EXPECT_EQ(steam_roots(), std::vector<fs::path>{fs::canonical(m.steam.root)});
    // Valheim is installed once but reported twice: once through the root itself, under its
    // resolved path, and once through the library metadata, in the spelling install_steam_app
    // returned. The labels tell the two apart.
    EXPECT_EQ(
        discover_steam_libraries("892970"),
        (std::vector<SteamAppCandidate>{{fs::canonical(m.steam.root) / "steamapps/common/Valheim", "steam-registry"},
                                        {valheim, "steam-library-metadata"}}));
    EXPECT_EQ(discover_steam_libraries("233860"), (std::vector<SteamAppCandidate>{{kenshi, "steam-library-metadata"}}));
    EXPECT_EQ(find_steam_client().value(), (SteamClient{m.steam.steam_command, {}}));
}

TEST(LinuxSteam, RootsComeInTheirOrderEachAsTheFolderItResolvesTo) {
    LinuxSteamMachine m;
    fs::path xdg = m.dir / "xdg";
    fs::create_directories(xdg / "Steam");
    fs::create_directories(flatpak_root(m.steam.home));
    fs::create_directories(m.steam.home / ".var/app/com.valvesoftware.Steam/data/Steam");
    fs::create_directories(m.steam.home / "snap/steam/common/.local/share/Steam");
    m.env.values["XDG_DATA_HOME"] = xdg.string();
    // The Steam root stands here twice because linux_steam_roots keeps repeats when several links
    // resolve to the same folder; steam_roots is the one that drops them.
    EXPECT_EQ(linux_steam_roots(),
              (std::vector<fs::path>{fs::canonical(m.steam.root), fs::canonical(m.steam.root),
                                     fs::canonical(xdg / "Steam"), fs::canonical(flatpak_root(m.steam.home)),
                                     fs::canonical(m.steam.home / ".var/app/com.valvesoftware.Steam/data/Steam"),
                                     fs::canonical(m.steam.home / "snap/steam/common/.local/share/Steam")}));
    // A relative XDG_DATA_HOME is not one: the default folder is used instead.
    m.env.values["XDG_DATA_HOME"] = "xdg";
    EXPECT_EQ(steam_roots().front(), fs::canonical(m.steam.root));
    // With xdg/Steam gone from the list, four distinct folders remain: the root counted once, the
    // two Flatpak folders and the snap folder.
    EXPECT_EQ(steam_roots().size(), 4u);
}

TEST(LinuxSteam, TheRegistryMirrorsRootsComeFirstAndLinksToTheSameFolderCountOnce) {
    LinuxSteamMachine m;
    fs::path other = m.dir / "opt/Steam";
    fs::create_directories(other);
    // InstallPath goes through the .steam/steam link, so it resolves to the same folder as the
    // links in the home. The result is therefore the other folder first, from SteamPath, and then
    // the root a single time.
    testing::write_file(m.steam.home / ".steam/registry.vdf",
                        "\"Registry\" { \"HKCU\" { \"Software\" { \"Valve\" { \"Steam\" { \"SteamPath\" \"" +
                            other.string() + "\" \"InstallPath\" \"" + (m.steam.home / ".steam/steam").string() +
                            "\" } } } } }\n");
    EXPECT_EQ(steam_roots(), (std::vector<fs::path>{fs::canonical(other), fs::canonical(m.steam.root)}));
}

TEST(LinuxSteam, RootLinksThatLoopOrPointNowhereArePassedOver) {
    struct Case {
        const char* name;
        // Damages one way into the Steam root and leaves the others whole, which is why each case
        // still expects that root and nothing else.
        void (*spoil)(const fs::path& home);
    };
    const Case cases[] = {
        {"loop",
         [](const fs::path& home) {
             fs::remove(home / ".steam/root");
             fs::create_directory_symlink(home / ".steam/root-again", home / ".steam/root");
             fs::create_directory_symlink(home / ".steam/root", home / ".steam/root-again");
         }},
        {"nowhere",
         [](const fs::path& home) {
             fs::remove(home / ".steam/steam");
             fs::create_directory_symlink(home / "gone", home / ".steam/steam");
         }},
        {"a file",
         [](const fs::path& home) {
             fs::remove(home / ".steam/root");
             testing::write_file(home / ".steam/root", "not a folder");
         }},
    };
    // Each case gets a fresh machine, so a link damaged by one case cannot change the next.
    for (const auto& c : cases) {
        LinuxSteamMachine m;
        c.spoil(m.steam.home);
        EXPECT_EQ(steam_roots(), std::vector<fs::path>{fs::canonical(m.steam.root)}) << c.name;
    }
}

TEST(LinuxSteam, AFlatpakRootIsStartedThroughFlatpakWhenItsCommandExists) {
    LinuxSteamMachine m;
    // The links in the home now point nowhere, which leaves the Flatpak folder as the only root.
    fs::remove_all(m.steam.root);
    fs::remove(m.steam.steam_command);
    fs::create_directories(flatpak_root(m.steam.home));
    EXPECT_EQ(find_steam_client().error(), SteamClientMissing::kFlatpakWithoutCommand);
    EXPECT_EQ(steam_missing_error(SteamClientMissing::kFlatpakWithoutCommand).message,
              "Steam is installed as a Flatpak, but the flatpak command was not found. Install Flatpak, then try "
              "Play again.");
    // A native `steam` does not stand in for the Flatpak client's own Steam.
    testing::write_script(m.steam.steam_command, "exit 0\n");
    EXPECT_EQ(find_steam_client().error(), SteamClientMissing::kFlatpakWithoutCommand);

    testing::write_script(m.steam.bin / "flatpak", "exit 0\n");
    EXPECT_EQ(find_steam_client().value(), (SteamClient{m.steam.bin / "flatpak", {"run", "com.valvesoftware.Steam"}}));
}

TEST(LinuxSteam, ASteamOnPathThatIsAFolderOrNotExecutableIsPassedOver) {
    LinuxSteamMachine m;
    fs::path folder_bin = m.dir / "folder-bin";
    fs::path plain_bin = m.dir / "plain-bin";
    fs::path later_bin = m.dir / "later-bin";
    fs::create_directories(folder_bin / "steam");
    testing::write_file(plain_bin / "steam", "#!/bin/sh\n");
    testing::write_script(later_bin / "steam", "exit 0\n");
    // The first two entries, an empty and a relative one, must yield no command. Of the absolute
    // ones, the first holds a folder named steam and the second a file without the right to run,
    // so the search has to go on to the last.
    m.env.values["PATH"] = ":relative-bin:" + folder_bin.string() + ":" + plain_bin.string() + ":" + later_bin.string();
    testing::write_script(m.dir / "relative-bin/steam", "exit 0\n");
    EXPECT_EQ(find_command("steam"), later_bin / "steam");
    EXPECT_EQ(find_steam_client().value().program, later_bin / "steam");

    m.env.values["PATH"] = folder_bin.string() + ":" + plain_bin.string();
    EXPECT_EQ(find_command("steam"), std::nullopt);
    // The folders in the second argument are searched too, which matters here because PATH yields
    // nothing.
    EXPECT_EQ(find_command("steam", {later_bin}), later_bin / "steam");
}

// A missing or relative HOME gives no roots at all, rather than paths that would depend on the
// working directory.
TEST(LinuxSteam, NoHomeMeansNoLinuxRoots) {
    LinuxSteamMachine m;
    m.env.values.erase("HOME");
    EXPECT_TRUE(linux_steam_roots().empty());
    m.env.values["HOME"] = "relative/home";
    EXPECT_TRUE(linux_steam_roots().empty());
}

}  // namespace
}  // namespace tallowbox
