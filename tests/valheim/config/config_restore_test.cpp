/*
 * Checks the two ways of resetting a profile's configuration file: plugin defaults, read from the
 * comments in the file itself, and pack defaults, copied from the baseline folder. A test writes
 * its files through ConfigProfile, sends a request carrying the hash of the text it believes is on
 * disk, then reads the folder back. Successful restores must leave the old text in a .previous
 * copy and answer the hash of the new one. Refused restores are checked by code and mostly by
 * message, and where the files are read back they must be unchanged.
 */
#include <gtest/gtest.h>

#include "valheim/config/config_files.h"
#include "valheim/config/config_fixture.h"
#include "valheim/config/config_restore.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using testing_config::ConfigProfile;

// Holds one case per setting: Enabled has a plain default, Name has none, Empty has a default with
// nothing after the colon, and Twice stands on two lines with different defaults. The CRLF endings
// and the missing final line break are part of the test, since the result is compared byte for
// byte.
const std::string kRestoredPluginFile =
    "## Settings file was created by plugin Foo\r\n"
    "[General]\r\n"
    "## Turns it on.\r\n"
    "# Setting type: Boolean\r\n"
    "# Default value: true\r\n"
    "Enabled = false\r\n"
    "\r\n"
    "## No default here.\r\n"
    "Name = custom\r\n"
    "# Default value:\r\n"
    "Empty = something\r\n"
    "# Default value: 1\r\n"
    "Twice = 5\r\n"
    "# Default value: 2\r\n"
    "Twice = 6";

// The hash stands for the text the caller last loaded, so a test makes a request stale by passing
// the hash of older text.
RestoreRequest restore_request(const std::string& hash, bool running = false) {
    return RestoreRequest{"p1", "a.cfg", hash, running};
}

// The assertion returns from this helper before error() is read on a successful result. It does
// not end the calling test, which goes on with its next check.
void expect_error(const Result<ConfigSaveResult>& result, std::string_view code, std::string_view message) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, code);
    EXPECT_EQ(result.error().message, message);
}

TEST(RestorePluginDefaults, RewritesOnlySettingsWithADefault) {
    ConfigProfile p;
    p.put_config("a.cfg", kRestoredPluginFile);
    auto restored = restore_plugin_default_values(p.profiles,
                                                  restore_request(ConfigProfile::hash(kRestoredPluginFile)));
    // Stops the test here on a refusal, because the lines below reach into the result.
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    // Enabled goes back to true and Name stays custom. Empty is written as the key, an equals sign
    // and a space with nothing behind it. Both Twice lines end as 2: a change names a section and
    // key, not a line, so the later default of 2 also lands on the line whose own comment says 1.
    const std::string expected =
        "## Settings file was created by plugin Foo\r\n"
        "[General]\r\n"
        "## Turns it on.\r\n"
        "# Setting type: Boolean\r\n"
        "# Default value: true\r\n"
        "Enabled = true\r\n"
        "\r\n"
        "## No default here.\r\n"
        "Name = custom\r\n"
        "# Default value:\r\n"
        "Empty = \r\n"
        "# Default value: 1\r\n"
        "Twice = 2\r\n"
        "# Default value: 2\r\n"
        "Twice = 2";
    EXPECT_EQ(p.config_text("a.cfg"), expected);
    EXPECT_EQ(restored->content_hash, ConfigProfile::hash(expected));
    // The copy is the complete old file, including the settings the restore did not touch.
    EXPECT_EQ(p.config_text("a.cfg.previous"), kRestoredPluginFile);

    // A second restore sent with the hash from before the first one.
    expect_error(restore_plugin_default_values(p.profiles, restore_request(ConfigProfile::hash(kRestoredPluginFile))),
                 "CONFIG_CHANGED", "The file changed outside Tallowbox. Reload it before restoring plugin defaults.");
}

TEST(RestorePluginDefaults, Refusals) {
    ConfigProfile p;
    const std::string no_defaults = "## Only descriptions\n[S]\nk = 1\n";
    p.put_config("a.cfg", no_defaults);
    // A baseline is present, yet the plugin restore below still answers CONFIG_DEFAULT_MISSING: it
    // does not fall back to the pack's copy.
    p.put_baseline("a.cfg", "[S]\nk = 0\n");
    expect_error(restore_plugin_default_values(p.profiles, restore_request(ConfigProfile::hash(no_defaults))),
                 "CONFIG_DEFAULT_MISSING",
                 "This file does not include plugin default metadata. Use pack defaults or edit the text.");
    // The file still has no defaults, so two refusals apply here. PROFILE_RUNNING is the one
    // answered, which fixes that the running check comes before the search for defaults.
    expect_error(restore_plugin_default_values(p.profiles, restore_request(ConfigProfile::hash(no_defaults), true)),
                 "PROFILE_RUNNING", "Configuration is read-only while this profile is running.");
    expect_error(restore_plugin_default_values(p.profiles, RestoreRequest{"p1", "b.cfg", "", false}), "CONFIG_MISSING",
                 "That configuration file is not in this profile. Launch the profile if the plugin has not created it "
                 "yet.");
    // A default that would add lines to the file.
    const std::string split_default = "# Default value: a\rb\nk = 1\n";
    // The carriage return sits inside the default, between a and b. Written into the setting it
    // would break the line k = a in two, so the restore is refused as INVALID_CONFIG.
    p.put_config("a.cfg", split_default);
    auto refused = restore_plugin_default_values(p.profiles, restore_request(ConfigProfile::hash(split_default)));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "INVALID_CONFIG");
    EXPECT_EQ(p.config_text("a.cfg"), split_default);
    // The refusal has to come before the previous copy is made; otherwise a failed restore would
    // leave a stray file, or replace a useful older copy.
    EXPECT_FALSE(std::filesystem::exists(p.config / "a.cfg.previous"));
}

TEST(RestorePackDefaults, CopiesTheBaselineByteForByte) {
    ConfigProfile p;
    // Differs from the profile's file in line endings and has no final line feed, so a restore
    // that normalised either would fail the comparison.
    const std::string baseline = "[S]\r\nk = pack\r\n# no line feed";
    p.put_config("a.cfg", "[S]\nk = mine\n");
    p.put_baseline("a.cfg", baseline);
    auto restored = restore_pack_default_file(p.profiles, restore_request(ConfigProfile::hash("[S]\nk = mine\n")));
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    EXPECT_EQ(restored->file_name, "a.cfg");
    EXPECT_EQ(restored->content_hash, ConfigProfile::hash(baseline));
    EXPECT_EQ(restored->previous_copy_path, (p.config / "a.cfg.previous").string());
    EXPECT_EQ(p.config_text("a.cfg"), baseline);
    EXPECT_EQ(p.config_text("a.cfg.previous"), "[S]\nk = mine\n");
    // The baseline is copied, not moved, so the same file can be restored again later.
    EXPECT_EQ(tallowbox::testing::read_file_text(p.baseline / "a.cfg"), baseline);
    // The file now holds the baseline text, so the hash of the first text no longer matches and
    // the repeated request is refused as stale.
    expect_error(restore_pack_default_file(p.profiles, restore_request(ConfigProfile::hash("[S]\nk = mine\n"))),
                 "CONFIG_CHANGED", "The file changed outside Tallowbox. Reload it before restoring pack defaults.");
}

TEST(RestorePackDefaults, MissingAndUnreadableBaselines) {
    ConfigProfile p;
    // The text carries a plugin default on purpose: the pack restore must still refuse without a
    // baseline and only point to the other restore, not perform it.
    const std::string text = "# Default value: 1\nk = 2\n";
    p.put_config("a.cfg", text);
    expect_error(restore_pack_default_file(p.profiles, restore_request(ConfigProfile::hash(text))),
                 "CONFIG_BASELINE_MISSING",
                 "This file has no pack default. Restore the plugin default instead, if one is known.");

    // The byte FF cannot occur in UTF-8, so this baseline exists but cannot be read as text.
    p.put_baseline("a.cfg", "k = \xFF\n");
    // The flag tells only that a baseline file exists. It is true here although restoring from
    // that file fails with CONFIG_READ just below.
    EXPECT_TRUE(load_plugin_config_file(p.profiles, "p1", "a.cfg")->has_pack_baseline);
    expect_error(restore_pack_default_file(p.profiles, restore_request(ConfigProfile::hash(text))), "CONFIG_READ",
                 "Tallowbox cannot read the pack default for this file.");
    EXPECT_EQ(p.config_text("a.cfg"), text);
    EXPECT_FALSE(std::filesystem::exists(p.config / "a.cfg.previous"));
}

// Shared by the nested-file test and the link test. Its first folder, MonsterLabZ, is the part the
// link test replaces and the part the refusal message names.
constexpr const char* kNested = "MonsterLabZ/BlackSpider/rrrmonsters.custom.BlackSpider.json";

TEST(RestorePackDefaults, ANestedFileIsRestoredFromItsBaselineAtTheSamePath) {
    ConfigProfile p;
    p.put_config(kNested, R"({"spider": 9})");
    p.put_baseline(kNested, R"({"spider": 1})");
    auto restored = restore_pack_default_file(p.profiles,
                                              RestoreRequest{"p1", kNested, ConfigProfile::hash(R"({"spider": 9})")});
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    EXPECT_EQ(restored->file_name, kNested);
    EXPECT_EQ(p.config_text(kNested), R"({"spider": 1})");
    // The previous copy lies beside the nested file, under its full relative path, not at the top
    // of the configuration folder.
    EXPECT_EQ(p.config_text(std::string(kNested) + ".previous"), R"({"spider": 9})");
}

// A sub-folder of the profile's configuration or of its baseline that leads elsewhere is refused,
// naming it: the restore neither shows nor replaces a file outside the profile.
TEST(RestorePackDefaults, ASubFolderLinkedOutOfTheProfileIsRefused) {
    struct Case {
        const char* what;
        // A pointer to member picks which of the fixture's folders gets the link, so the same
        // steps run once for the configuration and once for the baseline.
        fs::path ConfigProfile::*linked;
        std::string message;
    };
    const Case cases[] = {
        {"the configuration folder's", &ConfigProfile::config,
         "The profile's configuration folder holds a symbolic link out of it: MonsterLabZ. Remove the link, then try "
         "again."},
        {"the baseline's", &ConfigProfile::baseline,
         "The profile's pack baseline holds a symbolic link out of it: MonsterLabZ. Remove the link, then try again."},
    };
    for (const auto& c : cases) {
        ConfigProfile p;
        p.put_config(kNested, "mine");
        p.put_baseline(kNested, "pack");
        const auto outside = p.dir / "outside";
        // The link will stand in for MonsterLabZ itself, so the outside path starts at
        // BlackSpider. Through the link, kNested then leads to a file that really exists, and the
        // refusal cannot come from a missing file.
        tallowbox::testing::write_file(outside / "BlackSpider/rrrmonsters.custom.BlackSpider.json", "elsewhere");
        // The real folder has to go first, because a symbolic link cannot be created under a name
        // already taken.
        fs::remove_all(p.*c.linked / "MonsterLabZ");
        fs::create_directory_symlink(outside, p.*c.linked / "MonsterLabZ");
        // Taken after the link is in place and over the whole temporary folder, so a change to the
        // outside file would show as well.
        const auto before = tallowbox::testing::contents_at(p.dir.path());
        // The hash of "mine" matches the profile's own file, as in the baseline case. The hash of
        // "elsewhere" matches what would be read through a linked configuration folder. Both must
        // get the link refusal, so a matching hash does not let the restore through and a mismatch
        // does not hide the reason.
        for (const auto& hash : {ConfigProfile::hash("mine"), ConfigProfile::hash("elsewhere")}) {
            expect_error(restore_pack_default_file(p.profiles, RestoreRequest{"p1", kNested, hash}), "INVALID_CONFIG",
                         c.message);
        }
        EXPECT_EQ(tallowbox::testing::contents_at(p.dir.path()), before) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::valheim
