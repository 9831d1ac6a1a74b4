/*
 * Checks that wine_path gives the drive Z form of a Linux path, keeping spaces and making relative
 * paths absolute.
 */
#include "valheim/session/wine_path.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace tallowbox::valheim {
namespace {

TEST(WinePath, IsDriveZAndTheAbsolutePathWithBackslashes) {
    EXPECT_EQ(wine_path("/home/ana/.local/share/com.tallowbox.desktop/profiles/valheim/p1/BepInEx/core/"
                        "BepInEx.Preloader.dll"),
              "Z:\\home\\ana\\.local\\share\\com.tallowbox.desktop\\profiles\\valheim\\p1\\BepInEx\\core\\"
              "BepInEx.Preloader.dll");
    EXPECT_EQ(wine_path("/games/My Pack/a b.dll"), "Z:\\games\\My Pack\\a b.dll");
    // A relative path is resolved against the working directory, so the expected text is built at
    // run time: from /tmp it is Z:\tmp\BepInEx\x.dll.
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    std::string expected = "Z:" + std::string(here) + "/BepInEx/x.dll";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(wine_path("BepInEx/x.dll"), expected);
}

}  // namespace
}  // namespace tallowbox::valheim
