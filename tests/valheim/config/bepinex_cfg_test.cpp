/*
 * Checks how settings text becomes ConfigSetting entries and how those entries are then measured
 * against a pack's baseline. Entries come out in file order, and the comment lines above a key
 * supply its description, type, default, bounds and acceptable values. The same entries then go to
 * compare_with_pack_baseline, which writes pack values into them and returns flags about the file
 * as a whole. The rule tests are tables in which a row pairs an input with the result it must
 * give. The editor choice and the single-line helpers are also tested on their own.
 */
#include <gtest/gtest.h>

#include "json/json.h"
#include "valheim/config/bepinex_cfg.h"
#include "valheim/config/cfg_lines.h"
#include "valheim/config/pack_baseline.h"

namespace tallowbox::valheim {
namespace {

using Kind = ConfigEditorKind;

// The two opening ## lines stand before the first header and must not reach Enabled's description.
// The last line has neither metadata nor a line feed, and its second = belongs to the value, so
// Plain reads as 1=2.
const std::string kPluginFile =
    "## Settings file was created by plugin Foo v1.0\n"
    "## Plugin GUID: foo\n"
    "\n"
    "[General]\n"
    "\n"
    "## Turns the thing on.\n"
    "## Second line.\n"
    "# Setting type: Boolean\n"
    "# Default value: true\n"
    "Enabled = True\n"
    "\n"
    "## How many.\n"
    "# Setting type: Int32\n"
    "# Default value: 5\n"
    "# Acceptable value range: From 1 to 10\n"
    "Count = 7\n"
    "\n"
    "[ Other Things ]\n"
    "\n"
    "# Setting type: LogLevel\n"
    "# Default value: Info\n"
    "# Acceptable values: None, Fatal, , Info, All\n"
    "Level = Info, Fatal\n"
    "Plain=1=2";

TEST(BepInExCfg, ReadsSettingsWithTheirMetadata) {
    JoinedDescriptions joined;
    auto settings = parse_bepinex_cfg(kPluginFile, joined);
    // Has to be fatal, because the checks below index up to settings[3].
    ASSERT_EQ(settings.size(), 4u);

    // The two description lines are joined with one space. The value stays True and the default
    // stays true, each as the file spells it.
    EXPECT_EQ(settings[0], (ConfigSetting{"General",
                                          "Enabled",
                                          "True",
                                          "Turns the thing on. Second line.",
                                          "Boolean",
                                          "true",
                                          {},
                                          std::nullopt,
                                          std::nullopt,
                                          Kind::kToggle,
                                          std::nullopt}));
    EXPECT_EQ(settings[1],
              (ConfigSetting{
                  "General", "Count", "7", "How many.", "Int32", "5", {}, "1", "10", Kind::kNumber, std::nullopt}));
    // The header's inner spaces are kept in the section name. The blank piece in "Fatal, , Info"
    // is dropped, which leaves four acceptable values. Having such a list is not enough for a
    // choice editor: this value combines two of them and gets a text one.
    EXPECT_EQ(settings[2], (ConfigSetting{" Other Things ",
                                          "Level",
                                          "Info, Fatal",
                                          std::nullopt,
                                          "LogLevel",
                                          "Info",
                                          {"None", "Fatal", "Info", "All"},
                                          std::nullopt,
                                          std::nullopt,
                                          Kind::kText,
                                          std::nullopt}));
    // Metadata never carries over to the next key line.
    EXPECT_EQ(settings[3], (ConfigSetting{" Other Things ",
                                          "Plain",
                                          "1=2",
                                          std::nullopt,
                                          std::nullopt,
                                          std::nullopt,
                                          {},
                                          std::nullopt,
                                          std::nullopt,
                                          Kind::kText,
                                          std::nullopt}));

    // The missing pack value is written as null and the empty list as [], not left out. The value,
    // default and bounds stay JSON strings even for a number setting.
    EXPECT_EQ(json::write_compact(settings[1]),
              R"({"section":"General","key":"Count","value":"7","description":"How many.","settingType":"Int32",)"
              R"("defaultValue":"5","acceptableValues":[],"minValue":"1","maxValue":"10","editor":"number",)"
              R"("packValue":null})");
}

TEST(BepInExCfg, LineRules) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, std::string>> settings;  // section, key
    };
    // With two byte-order marks the first is dropped and the second stays, so that line no longer
    // starts with [ and a lands in the empty section. A key with nothing after = still counts, but
    // = with nothing before it does not. A repeated key gives two entries; the later one does not
    // replace the earlier.
    const Case cases[] = {
        {"no header", "a = 1\nb=2", {{"", "a"}, {"", "b"}}},
        {"[] is no header", "[S]\n[]\na = 1", {{"S", "a"}}},
        {"a byte-order mark is no part of the header", "\xEF\xBB\xBF[S]\na = 1", {{"S", "a"}}},
        {"nor of a key", "\xEF\xBB\xBF a = 1\r\n[S]\r\nb = 2", {{"", "a"}, {"S", "b"}}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", {}},
        {"only the first mark is no part of the line", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\na = 1", {{"", "a"}}},
        {"; lines are comments", "[S]\n; Requires enableAreaRepair=true\n  ;k = 1\n\t; x\nk = 2", {{"S", "k"}}},
        {"a file of ; lines only", "; a = 1\r\n;b=2\r\n;", {}},
        {"a ; inside a line is part of it", "k = 1 ; note\n k;x = 2", {{"", "k"}, {"", "k;x"}}},
        {"a mark on a later line stays in it", "[S]\n\xEF\xBB\xBF[T]\na = 1", {{"S", "a"}}},
        {"a line starting with = and spaces before =", "= 1\n   = 2\nkey =", {{"", "key"}}},
        {"[ lines and lines without =", "[open\nno equals here\n  # a = 1\nx=y", {{"", "x"}}},
        {"same key twice", "[S]\nk = 1\nk = 2", {{"S", "k"}, {"S", "k"}}},
        {"empty text", "", {}},
        {"indented header", "  [S]  \r\nk=1", {{"S", "k"}}},
    };
    for (const auto& c : cases) {
        JoinedDescriptions joined;
        auto settings = parse_bepinex_cfg(c.text, joined);
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& s : settings) found.emplace_back(s.section, s.key);
        // Comparing the whole list catches a line wrongly taken for a setting as well as one that
        // was missed.
        EXPECT_EQ(found, c.settings) << c.what;
    }
}

TEST(BepInExCfg, PendingMetadataRules) {
    // A field left out of a row defaults to nullopt or an empty list and is still compared, so the
    // row also demands that this piece of metadata is absent.
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> description = std::nullopt, type = std::nullopt, default_value = std::nullopt,
                                   min = std::nullopt, max = std::nullopt;
        std::vector<std::string_view> acceptable = {};
    };
    // Metadata gathers until a key line takes it or a header drops it. Repeats differ by kind:
    // description lines add up, and a bare ## adds an empty piece, so a and b end up two spaces
    // apart. A later type replaces the earlier one, and a later empty list clears a and b. A range
    // that lacks a bound is ignored as a whole, so "From 3 to" leaves 1 and 2 in place. An empty
    // default is the empty string, which differs from having no default.
    const Case cases[] = {
        {"the file's top comment is dropped by the header", "## plugin\n[S]\nk = 1", std::nullopt},
        {"blank lines and other comments keep metadata", "## d\n\n# other\n# Default value: 3\n\nk = 1", "d",
         std::nullopt, "3"},
        {"a header drops metadata", "## d\n# Setting type: Int32\n[S]\nk = 1", std::nullopt},
        {"the second type wins", "# Setting type: A\n# Setting type: B\nk=1", std::nullopt, "B"},
        {"an empty list", "# Acceptable values: a, b\n# Acceptable values:\nk=1", std::nullopt},
        {"no space after #", "#Setting type: Int32\nk=1", std::nullopt, "Int32"},
        {"lower-case prefix is ignored", "# setting type: Int32\nk=1", std::nullopt},
        {"## type line is a description", "## Setting type: Int32\nk=1", "Setting type: Int32"},
        {"## alone adds an empty line", "## a\n##\n## b\nk=1", "a  b"},
        {"# alone is an ignored comment", "#\nk=1", std::nullopt},
        {"; comments keep metadata", "## d\n# Setting type: Int32\n; Requires other=true\nk = 1", "d", "Int32"},
        {"an empty default", "# Default value:\nk=1", std::nullopt, std::nullopt, ""},
        {"range in capitals", "# Acceptable value range: FROM -1.5 TO 2\nk=1", std::nullopt, std::nullopt, std::nullopt,
         "-1.5", "2"},
        {"range without to", "# Acceptable value range: From 1\nk=1", std::nullopt},
        {"range with nothing between", "# Acceptable value range: From to 5\nk=1", std::nullopt},
        {"a bad range keeps the earlier bounds",
         "# Acceptable value range: From 1 to 2\n# Acceptable value range: From 3 to \nk=1", std::nullopt, std::nullopt,
         std::nullopt, "1", "2"},
        {"acceptable values are trimmed pieces",
         "# Acceptable values: a ,, b,\nk=1",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"a", "b"}},
    };
    for (const auto& c : cases) {
        JoinedDescriptions joined;
        auto settings = parse_bepinex_cfg(c.text, joined);
        // A row's text must give exactly one setting, since front() is what gets checked. A wrong
        // count ends the test here, and later rows do not run.
        ASSERT_EQ(settings.size(), 1u) << c.what;
        const auto& s = settings.front();
        EXPECT_EQ(s.description, c.description) << c.what;
        EXPECT_EQ(s.setting_type, c.type) << c.what;
        EXPECT_EQ(s.default_value, c.default_value) << c.what;
        EXPECT_EQ(s.min_value, c.min) << c.what;
        EXPECT_EQ(s.max_value, c.max) << c.what;
        EXPECT_EQ(s.acceptable_values, c.acceptable) << c.what;
    }
}

TEST(BepInExCfg, CarriageReturnLineFeedsParseLikeLineFeeds) {
    std::string crlf;
    for (char c : kPluginFile) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    JoinedDescriptions joined;
    // The settings are compared as a whole, so a carriage return left in a value or description
    // would show. Both results are alive at once and share one JoinedDescriptions, so the second
    // call must not disturb what the first returned.
    EXPECT_EQ(parse_bepinex_cfg(crlf, joined), parse_bepinex_cfg(kPluginFile, joined));
    // A carriage return that ends no line stays in it.
    EXPECT_EQ(parse_bepinex_cfg("k = a\rb\n", joined).front().value, "a\rb");
}

TEST(BepInExCfg, EditorRule) {
    struct Case {
        std::optional<std::string> type;
        std::string value;
        std::vector<std::string_view> acceptable;
        Kind editor;
    };
    // Without a type, or with an empty one, a lower-case true or false is enough for a toggle, yet
    // True is not, and a list of two acceptable values takes priority and gives a choice. Mode
    // with A as its sole listed value stays text, and so does the combined value "A, B", which
    // picking one item could not express. INT32 in capitals still counts as a number type, while
    // Int16, UInt64 and Decimal fall back to text.
    const Case cases[] = {
        {"Boolean", "True", {}, Kind::kToggle},
        {std::nullopt, "true", {}, Kind::kToggle},
        {"", "false", {}, Kind::kToggle},
        {std::nullopt, "True", {}, Kind::kText},
        {std::nullopt, "true", {"true", "false"}, Kind::kChoice},
        {"String", "true", {}, Kind::kText},
        {"INT32", "1", {}, Kind::kNumber},
        {"Single", "1.5", {}, Kind::kNumber},
        {"Int16", "1", {}, Kind::kText},
        {"UInt64", "1", {}, Kind::kText},
        {"Decimal", "1", {}, Kind::kText},
        {"Mode", "A", {"A", "B"}, Kind::kChoice},
        {std::nullopt, "A", {"A", "B"}, Kind::kChoice},
        {"Mode", "A", {"A"}, Kind::kText},
        {"LogLevel", "Info", {"Info", "All"}, Kind::kText},
        {"Mode", "A, B", {"A", "B"}, Kind::kText},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(config_editor_for(c.type, c.value, c.acceptable), c.editor)
            << c.type.value_or("<none>") << " " << c.value;
    }
}

TEST(CfgLines, Assignment) {
    // The first = splits the line, so the second stays in the value. Both carriage returns are
    // trimmed away with the spaces, and the line feed is reported through ends_with_newline.
    auto with_feed = parse_cfg_assignment("  key=  value = x \r\r\n");
    ASSERT_TRUE(with_feed);
    EXPECT_EQ(with_feed->key, "key");
    EXPECT_EQ(with_feed->value, "value = x");
    EXPECT_TRUE(with_feed->ends_with_newline);
    auto empty_value = parse_cfg_assignment("key =");
    ASSERT_TRUE(empty_value);
    EXPECT_EQ(empty_value->value, "");
    EXPECT_FALSE(empty_value->ends_with_newline);
    // Comment marks count after leading spaces or tabs too, and "[k] = 1" is refused despite its
    // =. A value may be empty, a key may not.
    for (std::string_view none :
         {"", "\n", " # k = 1", "; k = 1", "\t;k=1\r\n", "[k] = 1", "no equals", " = 1", "\t=\n"}) {
        EXPECT_FALSE(parse_cfg_assignment(none)) << none;
    }
}

TEST(CfgLines, SectionHeader) {
    // The name is the text between the brackets, untrimmed, and needs at least one character: a
    // single space is a name, nothing at all is not.
    EXPECT_EQ(section_header_name("[A b]"), "A b");
    EXPECT_EQ(section_header_name("[ ]"), " ");
    EXPECT_FALSE(section_header_name("[]"));
    EXPECT_FALSE(section_header_name("[a"));
    EXPECT_FALSE(section_header_name("a]"));
}

TEST(PackComparison, FillsPackValuesAndTellsWhetherTheFileDiffers) {
    const std::string text = "[S]\nk = 1\nk = 2\nonly = x\n[T]\nk = 3\n";
    JoinedDescriptions joined;
    auto entries = parse_bepinex_cfg(text, joined);

    // Without a baseline the file counts as differing, so is_dirty_from_pack has to be read
    // together with has_pack_baseline.
    auto none = compare_with_pack_baseline(entries, text, std::nullopt);
    EXPECT_FALSE(none.has_pack_baseline);
    EXPECT_TRUE(none.is_dirty_from_pack);
    for (const auto& e : entries) EXPECT_EQ(e.pack_value, std::nullopt);

    auto same = compare_with_pack_baseline(entries, text, PackBaseline(text));
    EXPECT_TRUE(same.has_pack_baseline);
    EXPECT_FALSE(same.is_dirty_from_pack);

    const std::string baseline = "[S]\r\nk = 9\r\nk = 8\r\n[T]\r\nK = 7\r\n";
    // Both entries for k under S get 9, the first of the baseline's two values, and 8 goes unused.
    // "K = 7" does not match k under T, because case matters in keys. The entries are reused from
    // the call before, so a key without a match must come out as nullopt and not keep an older
    // pack value.
    auto differs = compare_with_pack_baseline(entries, text, PackBaseline(baseline));
    EXPECT_TRUE(differs.has_pack_baseline);
    EXPECT_TRUE(differs.is_dirty_from_pack);
    std::vector<std::optional<std::string_view>> pack_values;
    for (const auto& e : entries) pack_values.push_back(e.pack_value);
    EXPECT_EQ(pack_values, (std::vector<std::optional<std::string_view>>{"9", "9", std::nullopt, std::nullopt}));

    // A baseline in another order, with a later setting of the same key: the first one counts.
    const std::string reordered = "[T]\nk = 7\n[S]\nonly = y\nk = 6\nk = 5\n";
    compare_with_pack_baseline(entries, text, PackBaseline(reordered));
    pack_values.clear();
    for (const auto& e : entries) pack_values.push_back(e.pack_value);
    EXPECT_EQ(pack_values, (std::vector<std::optional<std::string_view>>{"6", "6", "y", "7"}));

    // The text passed here is not the one the entries came from. The flag follows the two texts,
    // and a difference in line endings alone sets it.
    auto line_ending_only = compare_with_pack_baseline(entries, "a = 1\n", PackBaseline("a = 1\r\n"));
    EXPECT_TRUE(line_ending_only.is_dirty_from_pack);

    // A baseline that starts with a byte-order mark is read under its first header too, and the
    // mark alone makes the file differ from it.
    compare_with_pack_baseline(entries, text, PackBaseline("\xEF\xBB\xBF[S]\nk = 4\n"));
    EXPECT_EQ(entries.front().pack_value, "4");
    auto marked = compare_with_pack_baseline(entries, text, PackBaseline("\xEF\xBB\xBF" + text));
    EXPECT_TRUE(marked.is_dirty_from_pack);
}

}  // namespace
}  // namespace tallowbox::valheim
