/*
 * Checks how Kenshi installations are found on a machine whose registry, environment and folders
 * are faked. Gathering turns store entries and conventional paths into an ordered candidate list;
 * discovery then inspects those candidates, drops missing or repeated folders and puts valid
 * installations first. The fixture has to exist before either function is called, since neither
 * takes the fake machine as an argument. Log lines are compared as text, so their wording counts
 * as behavior.
 */
#include <gtest/gtest.h>

#include "kenshi/discovery/kenshi_discovery.h"
#include "support/kenshi_fixture.h"
#include "platform/services.h"
#include "support/linux_steam.h"
#include "support/log_capture.h"
#include "support/fake_machine.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using platform::RegistryHive;

// Adds GOG entries to the fake registry, each a subkey with a "gameName" and a "path" value.
struct KenshiDiscoveryFixture : testing::FakeMachine {
    void gog_entry(RegistryHive hive, const std::string& key, const std::string& id, const std::string& name,
                   const fs::path& path) {
        registry.set(hive, key + "\\" + id, "gameName", name);
        registry.set(hive, key + "\\" + id, "path", path.string());
    }
};

// The same GOG list in the native and the 32-bit registry view; a 64-bit Windows redirects 32-bit
// programs to the WOW6432Node one.
constexpr const char* kGogKey = R"(SOFTWARE\GOG.com\Games)";
constexpr const char* kGogWowKey = R"(SOFTWARE\WOW6432Node\GOG.com\Games)";

TEST(KenshiDiscovery, NothingFoundIsAnEmptyListWithBothLogLines) {
    KenshiDiscoveryFixture f;
    // Capture starts before the call so that the opening log line is included.
    testing::LogCapture capture;
    EXPECT_TRUE(discover_kenshi_installations().empty());
    auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "[tallowbox_desktop::kenshi][INFO] Kenshi discovery started");
    EXPECT_EQ(records[1], "[tallowbox_desktop::kenshi][INFO] Kenshi discovery completed with 0 candidate(s)");
}

TEST(KenshiDiscovery, GatheringOrderAndConventionalPaths) {
    KenshiDiscoveryFixture f;
    // Entries are added in a different order from the expected one, so the result can't just echo
    // insertion. "KENSHI" is accepted, while " Kenshi " with blanks and "Kenshi 2" are not: the
    // name is compared whole, without trimming but ignoring case.
    f.gog_entry(RegistryHive::kCurrentUser, kGogKey, "1", "KENSHI", "/cu/kenshi");
    f.gog_entry(RegistryHive::kLocalMachine, kGogWowKey, "2", "Kenshi", "/wow/kenshi");
    f.gog_entry(RegistryHive::kLocalMachine, kGogKey, "3", " Kenshi ", "/blank/kenshi");
    f.gog_entry(RegistryHive::kLocalMachine, kGogKey, "4", "Kenshi 2", "/other");
    f.gog_entry(RegistryHive::kLocalMachine, kGogKey, "5", "kenshi", "/lm/kenshi");
    f.env.values["ProgramFiles(x86)"] = "/x86";
    f.env.values["ProgramFiles"] = "/pf";
    auto candidates = gather_kenshi_candidates();
    // The machine-wide native key comes first, then its WOW6432Node twin, then the current user.
    // Guessed paths follow the registry: two from ProgramFiles(x86) and one from ProgramFiles.
    // None of these folders needs to exist at this stage.
    std::vector<InstallCandidate> expected = {
        {"/lm/kenshi", InstallationSource::kGog, "gog-registry"},
        {"/wow/kenshi", InstallationSource::kGog, "gog-registry"},
        {"/cu/kenshi", InstallationSource::kGog, "gog-registry"},
        {"/x86/Steam/steamapps/common/Kenshi", InstallationSource::kSteam, "conventional-path-fallback"},
        {"/x86/GOG Galaxy/Games/Kenshi", InstallationSource::kGog, "conventional-path-fallback"},
        {"/pf/GOG Games/Kenshi", InstallationSource::kGog, "conventional-path-fallback"},
    };
    EXPECT_EQ(candidates, expected);

    f.env.values.erase("ProgramFiles(x86)");
    // A value that is not valid UTF-8 must add no candidate. With the other variable gone, only
    // registry entries may remain.
    f.env.values["ProgramFiles"] = "/pf\xFF";
    for (const auto& candidate : gather_kenshi_candidates()) {
        EXPECT_EQ(candidate.discovery_method, "gog-registry");
    }
}

TEST(KenshiDiscovery, SteamCandidateWinsOverTheSameFolderFoundAgain) {
    KenshiDiscoveryFixture f;
    auto steam = testing::make_linux_steam(f.dir / "home");
    testing::use_linux_steam(f.env, steam);
    auto kenshi = testing::install_steam_app(steam.root, "233860", "Kenshi");
    testing::make_valid_kenshi(kenshi);
    // Points at the folder Steam already supplies; the earlier Steam candidate keeps its source
    // and method.
    f.gog_entry(RegistryHive::kLocalMachine, kGogKey, "1", "kenshi", kenshi);
    // A stale entry whose folder is gone is skipped without a warning, which is why just the start
    // and completion lines are logged below.
    f.gog_entry(RegistryHive::kLocalMachine, kGogKey, "2", "kenshi", f.dir / "missing");

    testing::LogCapture capture;
    auto inspections = discover_kenshi_installations();
    ASSERT_EQ(inspections.size(), 1u);
    EXPECT_EQ(inspections[0].installation.source, InstallationSource::kSteam);
    EXPECT_EQ(inspections[0].installation.discovery_method, "steam-registry");
    EXPECT_EQ(capture.records().size(), 2u);
}

TEST(KenshiDiscovery, ValidInstallationsComeFirstAndFailuresAreLogged) {
    KenshiDiscoveryFixture f;
    auto incomplete_a = f.dir / "a";
    auto valid = f.dir / "b";
    auto incomplete_c = f.dir / "c";
    auto broken = f.dir / "d";
    testing::write_file(incomplete_a / "kenshi_x64.exe", "");
    testing::make_valid_kenshi(valid);
    testing::write_file(incomplete_c / "kenshi_x64.exe", "");
    // One byte over 2 MiB (2 × 1,048,576 = 2,097,152), which makes the inspection of this folder
    // fail.
    testing::write_file(broken / "data" / "mods.cfg", std::string(2'097'153, 'x'));
    // The valid folder is second and the broken one third, so the result has to move the first
    // forward and leave the other out.
    for (auto [id, path] : {std::pair{"1", incomplete_a}, {"2", valid}, {"3", broken}, {"4", incomplete_c}}) {
        f.gog_entry(RegistryHive::kLocalMachine, kGogKey, id, "kenshi", path);
    }

    testing::LogCapture capture;
    auto inspections = discover_kenshi_installations();
    ASSERT_EQ(inspections.size(), 3u);
    // b overtakes a because it is valid; the incomplete a and c keep their relative order.
    EXPECT_EQ(inspections[0].installation.path, valid.string());
    EXPECT_EQ(inspections[1].installation.path, incomplete_a.string());
    EXPECT_EQ(inspections[2].installation.path, incomplete_c.string());
    auto records = capture.records();
    EXPECT_NE(
        std::find(records.begin(), records.end(),
                  "[tallowbox_desktop::kenshi][WARN] Kenshi candidate inspection failed: MALFORMED_CONFIGURATION"),
        records.end());
    // The count covers successful inspections: four candidates less the failed one gives 3.
    EXPECT_EQ(records.back(), "[tallowbox_desktop::kenshi][INFO] Kenshi discovery completed with 3 candidate(s)");
}

}  // namespace
}  // namespace tallowbox
