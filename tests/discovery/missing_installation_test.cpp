/*
 * Checks the message for an installation folder that has gone missing. On a temporary Steam setup,
 * each case gives a folder and the exact text expected, or nothing when there is no loss to
 * report. The text depends on whether the folder lies in a Steam library and whether that library
 * is still there.
 */
#include "discovery/missing_installation.h"

#include <gtest/gtest.h>

#include "support/linux_steam.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

TEST(MissingInstallation, SaysWhetherTheFolderOrItsSteamLibraryWentMissingAndWhere) {
    testing::TempDir dir;
    auto steam = testing::make_linux_steam(dir / "home");
    auto kenshi = testing::install_steam_app(steam.second_library, "233860", "Kenshi");
    // A library on a drive that is not mounted: its mount point stays, empty.
    auto mount_point = dir / "media" / "Games";
    fs::create_directories(mount_point);
    // Only the mount point is created; the path from SteamLibrary down never exists.
    auto unmounted = mount_point / "SteamLibrary" / "steamapps" / "common" / "Kenshi";
    // A library that is itself the mount point: only its steamapps folder goes.
    auto bare_mount = dir / "mnt" / "games";
    fs::create_directories(bare_mount);
    auto bare = bare_mount / "steamapps" / "common" / "Kenshi";
    struct Case {
        const char* label;
        fs::path folder;
        std::optional<std::string> text;
    };
    // The library is the part of the path ahead of steamapps/common. "Gone" lies in a library that
    // still exists, so only the folder is named. For the bare mount point the library folder
    // itself exists, but without steamapps it still counts as missing. The folder chosen by hand
    // has no steamapps/common in its path, so no library is mentioned.
    const Case cases[] = {
        {"there", kenshi, std::nullopt},
        {"no path", fs::path(), std::nullopt},
        {"the game folder removed from its library", steam.second_library / "steamapps" / "common" / "Gone",
         "Kenshi's folder " + (steam.second_library / "steamapps" / "common" / "Gone").string() +
             " no longer exists. Choose the Kenshi folder again."},
        {"the library's drive not mounted", unmounted,
         "Kenshi's Steam library " + (mount_point / "SteamLibrary").string() + " is missing, and with it " +
             unmounted.string() +
             ". If that library is on a drive that is not mounted, mount it; otherwise choose the Kenshi folder again."},
        {"a library at the mount point", bare,
         "Kenshi's Steam library " + bare_mount.string() + " is missing, and with it " + bare.string() +
             ". If that library is on a drive that is not mounted, mount it; otherwise choose the Kenshi folder again."},
        {"a folder chosen by hand", dir / "Games" / "Kenshi",
         "Kenshi's folder " + (dir / "Games" / "Kenshi").string() +
             " no longer exists. Choose the Kenshi folder again."},
    };
    for (const auto& c : cases) EXPECT_EQ(missing_installation_text(c.folder, "Kenshi"), c.text) << c.label;
}

}  // namespace
}  // namespace tallowbox
