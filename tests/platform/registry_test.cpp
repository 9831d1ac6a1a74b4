/*
 * Tests registry lookups against a Steam mirror file in a temporary home folder, and against the
 * in-memory fake other tests can use in its place. The mirror tests install a fake environment
 * whose HOME points at the temporary folder, so the lookup reads the file written there. The fake
 * is held to the same case-insensitive key and value names.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/services.h"
#include "support/fake_env.h"
#include "support/fake_registry.h"
#include "support/temp_dir.h"

namespace tallowbox::platform {
namespace {

// Holds decoys around the real values: a SteamPath inside a comment, an InstallPath nested under
// Apps ahead of the real one, and a SteamPath in a sibling key. A reader that only searched for
// the name would pick up a wrong value.
constexpr const char* kMirror = R"("Registry"
{
	"HKCU"
	{
		"Software"
		{
			"Valve"
			{
				"Steam"
				{
					// a comment "SteamPath" "/wrong"
					"AutoLoginUser"		"someone"
					"SteamPath"		"/home/player/.local/share/Steam"
					"Apps"
					{
						"892970"
						{
							"InstallPath"		"/nested/not/the/value"
						}
					}
					"InstallPath"		"C:\\Steam"
				}
				"Other"
				{
					"SteamPath"		"/other"
				}
			}
		}
	}
}
)";

// The platform scope is given the address of env, so env must stay declared before it and outlive
// it.
struct MirrorFixture {
    testing::TempDir home;
    testing::FakeEnv env;
    ScopedPlatform platform{Services{.env = &env, .clock = nullptr, .random = nullptr}};
    SteamMirrorRegistry registry;
    MirrorFixture() { env.values["HOME"] = home.path().string(); }
};

TEST(SteamMirrorRegistry, AnswersSteamValuesOfTheMirrorFile) {
    MirrorFixture f;
    testing::write_file(f.home / ".steam/registry.vdf", kMirror);
    EXPECT_EQ(f.registry.read_text(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath"),
              "/home/player/.local/share/Steam");
    // The raw text holds two backslashes, and the expected value is one, so escapes must be
    // decoded.
    EXPECT_EQ(f.registry.read_text(RegistryHive::kCurrentUser, "software\\valve\\steam", "installpath"), "C:\\Steam");
    EXPECT_EQ(f.registry.read_text(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "Missing"), std::nullopt);
    EXPECT_EQ(f.registry.read_text(RegistryHive::kLocalMachine, "SOFTWARE\\Valve\\Steam", "SteamPath"), std::nullopt);
    // The file does hold this value, but only the Steam key is answered.
    EXPECT_EQ(f.registry.read_text(RegistryHive::kCurrentUser, "Software\\Valve\\Other", "SteamPath"), std::nullopt);
    EXPECT_TRUE(f.registry.subkeys(RegistryHive::kCurrentUser, "Software\\Valve").empty());
}

TEST(SteamMirrorRegistry, NoMirrorFileOrNoHomeAnswersNothing) {
    MirrorFixture f;
    EXPECT_EQ(f.registry.read_text(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath"), std::nullopt);
    // The first lookup has a home without the file; this one has no home at all.
    f.env.values.erase("HOME");
    EXPECT_EQ(f.registry.read_text(RegistryHive::kCurrentUser, "Software\\Valve\\Steam", "SteamPath"), std::nullopt);
}

TEST(FakeRegistry, ComparesKeysIgnoringCaseAndListsSubkeysInOrder) {
    testing::FakeRegistry registry;
    registry.set(RegistryHive::kLocalMachine, "SOFTWARE\\GOG.com\\Games\\1", "gameName", "Kenshi");
    registry.set(RegistryHive::kLocalMachine, "SOFTWARE\\GOG.com\\Games\\0\\Deep", "x", "y");
    registry.set(RegistryHive::kLocalMachine, "software\\gog.com\\games\\1", "path", "C:\\Kenshi");
    EXPECT_EQ(registry.read_text(RegistryHive::kLocalMachine, "Software\\GOG.com\\Games\\1", "GAMENAME"), "Kenshi");
    EXPECT_EQ(registry.read_text(RegistryHive::kCurrentUser, "Software\\GOG.com\\Games\\1", "gameName"), std::nullopt);
    // Keys come in the order they were first set, not sorted. Key 0 is known only through its
    // child Deep, and the second spelling of key 1 adds no duplicate.
    EXPECT_EQ(registry.subkeys(RegistryHive::kLocalMachine, "SOFTWARE\\GOG.com\\Games"),
              (std::vector<std::string>{"1", "0"}));
    EXPECT_TRUE(registry.subkeys(RegistryHive::kCurrentUser, "SOFTWARE\\GOG.com\\Games").empty());
}

}  // namespace
}  // namespace tallowbox::platform
