/*
 * Checks the editor's save from request to disk. A request names the file, the hash of the text it
 * was loaded with, and a mode: text replaces the whole content, structured applies value changes
 * to what is there. The hash a save answers is the one the next request must carry, so consecutive
 * saves form a chain. Successful saves put the earlier text in the .previous copy, and refused
 * ones must leave the folder as it was.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "valheim/config/config_files.h"
#include "valheim/config/config_fixture.h"
#include "valheim/config/config_save.h"

namespace tallowbox::valheim {
namespace {

using testing_config::ConfigProfile;

// Also the source of the default hash in request(), so a test that relies on that default must
// first write exactly this text to a.cfg.
const std::string kFile = "[S]\r\na = 1\r\nb = 2\r\n";

std::string upper_case(std::string text) {
    // Goes through unsigned char because toupper is undefined for negative values other than EOF,
    // which a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The two empty fields are the whole text and the value changes, in that order. A test fills in
// the one its mode reads, or leaves both empty to check a save without content.
ConfigSaveRequest request(std::string mode, std::string hash = ConfigProfile::hash(kFile)) {
    return ConfigSaveRequest{"a.cfg", std::move(hash), std::move(mode), std::nullopt, std::nullopt};
}

TEST(ConfigSave, TextAndStructuredSaves) {
    ConfigProfile p;
    p.put_config("a.cfg", kFile);

    auto structured = request("structured");
    structured.values = std::vector<ConfigValueChange>{{"S", "a", "9"}};
    auto saved = save_plugin_config_file(p.profiles, "p1", structured, false);
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(p.config_text("a.cfg"), "[S]\r\na = 9\r\nb = 2\r\n");
    EXPECT_EQ(p.config_text("a.cfg.previous"), kFile);
    // A load afterwards answers the hash the save answered.
    EXPECT_EQ(load_plugin_config_file(p.profiles, "p1", "a.cfg")->content_hash, saved->content_hash);

    // Uses the hash from the first save, since the hash of kFile is stale by now and would be
    // refused.
    auto text = request("text", saved->content_hash);
    text.text = "whole = new\n";
    auto second = save_plugin_config_file(p.profiles, "p1", text, false);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(p.config_text("a.cfg"), "whole = new\n");
    // Only one earlier version is kept: the copy now holds the structured save's result, and kFile
    // is gone.
    EXPECT_EQ(p.config_text("a.cfg.previous"), "[S]\r\na = 9\r\nb = 2\r\n");

    // Structured without changes writes the text back as it was.
    auto unchanged = save_plugin_config_file(p.profiles, "p1", request("structured", second->content_hash), false);
    ASSERT_TRUE(unchanged.ok());
    // Equal hashes mean equal bytes here, so a structured save without changes does not reformat
    // the file.
    EXPECT_EQ(unchanged->content_hash, second->content_hash);
}

TEST(ConfigSave, AMarkedFileWithSemicolonCommentsReadsAndSavesAsWritten) {
    ConfigProfile p;
    const std::string bom = "\xEF\xBB\xBF";
    const std::string file = bom +
                             "[General]\r\n"
                             "\r\n"
                             "## Repairs the area around the player.\r\n"
                             "# Setting type: Boolean\r\n"
                             "# Default value: false\r\n"
                             "; Requires enableAreaRepair=true\r\n"
                             "areaRepair = false\r\n"
                             ";radius = 5\r\n";
    p.put_config("a.cfg", file);
    auto loaded = load_plugin_config_file(p.profiles, "p1", "a.cfg");
    ASSERT_TRUE(loaded.ok());
    // The loaded text still starts with the byte-order mark, so an editor that sends it back does
    // not strip it.
    EXPECT_EQ(loaded->text, file);
    // Two comment lines also contain an equals sign, the one starting "; Requires" and ";radius =
    // 5". Counting either as a setting would make the size 2 or 3.
    ASSERT_EQ(loaded->entries.size(), 1u);
    const auto& setting = loaded->entries.front();
    EXPECT_EQ(setting.section, "General");
    EXPECT_EQ(setting.key, "areaRepair");
    // The description comes from the ## line alone. The semicolon comment between it and the key
    // neither joins the description nor cuts it off from the setting.
    EXPECT_EQ(setting.description, "Repairs the area around the player.");
    EXPECT_EQ(setting.editor, ConfigEditorKind::kToggle);

    auto structured = request("structured", loaded->content_hash);
    structured.values = std::vector<ConfigValueChange>{{"General", "areaRepair", "true"}};
    ASSERT_TRUE(save_plugin_config_file(p.profiles, "p1", structured, false).ok());
    std::string expected = file;
    // 18 is the length of "areaRepair = false": 10 for the key, 3 for " = " and 5 for the value.
    // The search cannot stop at the comment above, which spells AreaRepair with a capital A.
    expected.replace(expected.find("areaRepair = false"), 18, "areaRepair = true");
    EXPECT_EQ(p.config_text("a.cfg"), expected);
}

TEST(ConfigSave, TextSaveWithoutTextWritesTheDecodedText) {
    ConfigProfile p;
    const std::string raw = "k = \xFF\n";
    p.put_config("a.cfg", raw);
    // The hash is taken over the raw bytes on disk, not over the decoded text, so the request must
    // carry the hash of the file with its FF byte to be accepted.
    auto saved = save_plugin_config_file(p.profiles, "p1", request("text", ConfigProfile::hash(raw)), false);
    ASSERT_TRUE(saved.ok());
    // The invalid byte is decoded to U+FFFD, which takes three bytes in UTF-8. Saving without a
    // text therefore still changes such a file, and with it the hash.
    EXPECT_EQ(p.config_text("a.cfg"), "k = \xEF\xBF\xBD\n");
    EXPECT_NE(saved->content_hash, ConfigProfile::hash(raw));
}

TEST(ConfigSave, ATextOfExactlyTheLoadLimitIsSavedAndLoadsAgain) {
    ConfigProfile p;
    p.put_config("a.cfg", kFile);
    auto whole = request("text");
    // The limit itself is allowed, 1,048,576 bytes; the refusal test below covers one byte more.
    // Loading again proves that save and load agree on the boundary, so a saved file can be
    // reopened.
    whole.text = std::string(kConfigFileLimit, 'a');
    ASSERT_TRUE(save_plugin_config_file(p.profiles, "p1", whole, false).ok());
    EXPECT_TRUE(load_plugin_config_file(p.profiles, "p1", "a.cfg").ok());
}

TEST(ConfigSave, RefusalsComeInTheirOrderAndLeaveTheFile) {
    struct Case {
        const char* what;
        ConfigSaveRequest request;
        bool running;
        std::string code, message;
    };
    const std::string changed =
        "The file changed outside Tallowbox. Reload it before saving so your edits are not overwritten.";
    auto missing_setting = request("structured");
    // The first change would succeed alone; the second fails because section names differ by case.
    // The file must still hold a = 1 afterwards, so nothing is written until the full list has
    // been applied.
    missing_setting.values = std::vector<ConfigValueChange>{{"S", "a", "ok"}, {"s", "a", "x"}};
    auto bad_name = request("text");
    bad_name.file_name = "../a.cfg";
    auto too_large = request("text");
    too_large.text = std::string(kConfigFileLimit + 1, 'a');
    auto grown = request("structured");
    // The value alone just fits the limit, but it replaces one character of a 19-byte file, giving
    // 18 + 1,048,576 = 1,048,594 bytes. The size check must therefore look at the resulting text,
    // not at the request's values.
    grown.values = std::vector<ConfigValueChange>{{"S", "a", std::string(kConfigFileLimit, '9')}};
    const std::string larger_than_loadable =
        "That configuration text is larger than 1 MiB (1,048,576 bytes), the most the editor can open. The file was "
        "not changed.";
    // The second case is wrong in both hash and mode and must answer CONFIG_CHANGED, which fixes
    // that the hash is compared before the mode is looked at. The upper-case case shows that
    // hashes are compared as exact strings, and "Text" that modes are too.
    const Case cases[] = {
        {"running", request("text"), true, "PROFILE_RUNNING",
         "Configuration is read-only while this profile is running. Exit the game, then edit again."},
        {"wrong hash before a bad mode", request("Text", "0"), false, "CONFIG_CHANGED", changed},
        {"upper-case hash", request("text", upper_case(ConfigProfile::hash(kFile))), false, "CONFIG_CHANGED", changed},
        {"mode with a capital", request("Text"), false, "INVALID_CONFIG", "Choose structured or text editing."},
        {"a change finds no line", missing_setting, false, "INVALID_CONFIG",
         "A setting could not be found in this file. Use the text editor for unsupported values."},
        {"bad name", bad_name, false, "INVALID_CONFIG", "That configuration file name is not allowed."},
        {"a text the editor could not load", too_large, false, "CONFIG_SIZE", larger_than_loadable},
        {"a change that grows the file past it", grown, false, "CONFIG_SIZE", larger_than_loadable},
    };
    for (const auto& c : cases) {
        // A fresh profile per case, so a file or previous copy left by one case cannot hide or
        // cause a failure in the next.
        ConfigProfile p;
        p.put_config("a.cfg", kFile);
        auto result = save_plugin_config_file(p.profiles, "p1", c.request, c.running);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().code, c.code) << c.what;
        EXPECT_EQ(result.error().message, c.message) << c.what;
        EXPECT_EQ(p.config_text("a.cfg"), kFile) << c.what;
        // The previous copy must not appear either: a refusal has to be decided before the first
        // write to the folder.
        EXPECT_FALSE(std::filesystem::exists(p.config / "a.cfg.previous")) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::valheim
