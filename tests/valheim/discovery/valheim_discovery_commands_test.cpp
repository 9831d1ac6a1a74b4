/*
 * Runs the inspection command directly on a storage made in a temporary folder, without the
 * message layer. A blank path is refused before any folder is looked at, and any other path goes
 * on untrimmed to the inspection, whose errors come back unchanged.
 */
#include <gtest/gtest.h>

#include "app/app_storage.h"
#include "valheim/discovery/valheim_discovery_commands.h"
#include "support/temp_dir.h"
#include "support/valheim_install.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

TEST(InspectValheimInstallationCommand, BlankPathIsRefused) {
    testing::TempDir dir;
    auto storage = make_app_storage(dir.path());
    // The last entry mixes a tab with U+3000, the ideographic space, so blank means more than
    // ASCII whitespace.
    for (std::string blank : {"", "   ", "\t\u3000"}) {
        auto result = inspect_valheim_installation_command(storage->valheim, blank);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, "INVALID_INSTALLATION");
        EXPECT_EQ(result.error().message, "Choose a Valheim installation folder.");
    }
}

TEST(InspectValheimInstallationCommand, PathIsUsedExactlyAsGiven) {
    testing::TempDir dir;
    auto storage = make_app_storage(dir.path());
    fs::path game = dir / "steamapps/common/Valheim";
    testing::make_valheim_markers(game);
    auto result = inspect_valheim_installation_command(storage->valheim, game.string());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->installation.source, InstallationSource::kSteam);  // its steam_appid.txt says so
    EXPECT_EQ(result->installation.discovery_method, "manual-selection");
    // With the leading space the path is no longer absolute and names a folder that does not
    // exist; trimming it would make this call succeed.
    auto spaced = inspect_valheim_installation_command(storage->valheim, " " + game.string());
    ASSERT_FALSE(spaced.ok());
    EXPECT_EQ(spaced.error().code, "INSTALLATION_NOT_FOUND");
}

}  // namespace
}  // namespace tallowbox
