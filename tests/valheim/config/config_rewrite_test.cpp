/*
 * Checks the text side of a structured save, without touching the disk: apply_config_value_changes
 * takes the file's text and a list of section, key and value changes, and answers the new text or
 * a refusal. The tests fix which lines a change reaches and which bytes around them survive. The
 * last test covers validate_config_file_name, which trims a relative path and refuses forms that
 * could lead out of the configuration folder.
 */
#include <gtest/gtest.h>

#include "valheim/config/config_file_name.h"
#include "valheim/config/config_rewrite.h"

namespace tallowbox::valheim {
namespace {

// Uses a non-fatal check because a helper that returns a value cannot use ASSERT. A refusal is
// reported here with its message, and the caller gets an empty text to compare.
std::string rewrite(std::string_view text, const std::vector<ConfigValueChange>& changes) {
    auto result = apply_config_value_changes(text, changes);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return result.ok() ? *result : "";
}

TEST(ConfigRewrite, ReplacesEveryLineOfTheKeyInItsSection) {
    // Section S appears twice and T holds the same key, so the expected text shows that a change
    // reaches both S blocks and skips T.
    const std::string text =
        "## Comment = kept\n"
        "[S]\n"
        "  k = 1   \n"
        "other = 2\n"
        "k=3\n"
        "[T]\n"
        "k = 4\n"
        "[S]\n"
        "k = 5";
    // A rewritten line is the key, " = " and the value exactly as given. The value " new "
    // therefore yields two spaces after the equals sign and one at the end, while the old
    // indentation before k is dropped.
    EXPECT_EQ(rewrite(text, {{"S", "k", " new "}}),
              "## Comment = kept\n[S]\nk =  new \nother = 2\nk =  new \n[T]\nk = 4\n[S]\nk =  new ");
    // Later changes see what earlier ones wrote.
    EXPECT_EQ(rewrite(text, {{"T", "k", "a"}, {"T", "k", "b"}, {"S", "other", ""}}),
              "## Comment = kept\n[S]\n  k = 1   \nother = \nk=3\n[T]\nk = b\n[S]\nk = 5");
    EXPECT_EQ(rewrite(text, {}), text);
    EXPECT_EQ(rewrite("", {}), "");
}

TEST(ConfigRewrite, RewrittenLinesKeepTheirOwnLineEnding) {
    EXPECT_EQ(rewrite("[S]\r\na = 1\r\nb = 2\r\n", {{"S", "a", "9"}}), "[S]\r\na = 9\r\nb = 2\r\n");
    // Keys above the first section header are addressed with an empty section name. The three
    // lines end in CRLF, LF and nothing, so a single ending chosen for the whole text would fail
    // here.
    EXPECT_EQ(rewrite("a = 1\r\nb = 2\nc = 3", {{"", "a", "x"}, {"", "b", "y"}, {"", "c", "z"}}),
              "a = x\r\nb = y\nc = z");
}

TEST(ConfigRewrite, AByteOrderMarkStaysInFrontOfTheFirstLine) {
    EXPECT_EQ(rewrite("\xEF\xBB\xBF[S]\r\nk = 1\r\n", {{"S", "k", "2"}}), "\xEF\xBB\xBF[S]\r\nk = 2\r\n");
    // The mark directly precedes the indented key. It must not count as part of the key, or k
    // would not be found; the rewrite drops the two spaces but keeps the mark.
    EXPECT_EQ(rewrite("\xEF\xBB\xBF  k=1\nj = 1", {{"", "k", "2"}}), "\xEF\xBB\xBFk = 2\nj = 1");
    EXPECT_EQ(rewrite("\xEF\xBB\xBF", {}), "\xEF\xBB\xBF");
    // A first-line key that itself starts with U+FEFF keeps the indentation in front of it, so the
    // next load does not take that character for a byte-order mark.
    EXPECT_EQ(rewrite("\t\xEF\xBB\xBFk = 1\n", {{"", "\xEF\xBB\xBFk", "2"}}), "\t\xEF\xBB\xBFk = 2\n");
}

TEST(ConfigRewrite, CommentLinesKeepTheirBytes) {
    EXPECT_EQ(rewrite("[S]\r\n; k = 1\r\n#k = 1\r\nk = 1\r\n", {{"S", "k", "2"}}),
              "[S]\r\n; k = 1\r\n#k = 1\r\nk = 2\r\n");
    // The key is what splitting the comment at its equals sign would give. It must be refused,
    // since accepting it would let a save rewrite a comment line.
    auto refused = apply_config_value_changes("; Requires enableAreaRepair=true\n",
                                              {{"", "; Requires enableAreaRepair", "1"}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "INVALID_CONFIG");
}

TEST(ConfigRewrite, ChangesToTheValueALineAlreadyHoldsLeaveItsBytes) {
    // A structured save sends every setting of the file, changed or not.
    const std::string text = "[S]\r\n  a=1  \r\nb = 2\r\n[T]\r\nc =\r\n";
    // The a line holds 1 once the spaces around it are trimmed, so its uneven spacing stays. Only
    // b differs and is written anew; the c line stays without a space after its equals sign,
    // because an empty value equals what it holds.
    EXPECT_EQ(rewrite(text, {{"S", "a", "1"}, {"S", "b", "3"}, {"T", "c", ""}}),
              "[S]\r\n  a=1  \r\nb = 3\r\n[T]\r\nc =\r\n");
    // The new value is compared untrimmed: " 1" is not the held "1", so the line is rewritten with
    // two spaces after the equals sign.
    EXPECT_EQ(rewrite(text, {{"S", "a", " 1"}}), "[S]\r\na =  1\r\nb = 2\r\n[T]\r\nc =\r\n");
}

TEST(ConfigRewrite, RefusesChangesThatMatchNoLineOrHoldLineBreaks) {
    struct Case {
        ConfigValueChange change;
        std::string message;
    };
    const std::string not_found =
        "A setting could not be found in this file. Use the text editor for unsupported values.";
    const std::string line_break =
        "A setting key or value cannot hold a line break. Use the text editor for that change.";
    // The value with [Other] in it would otherwise add a section to the file. The key "k\nx"
    // matches no line either, yet the line break is the reason answered, so that check comes
    // before the lookup.
    const Case cases[] = {
        {{"s", "k", "1"}, not_found},  // sections differ in case
        {{"S", "K", "1"}, not_found},    {{"S", "# k", "1"}, not_found},
        {{"", "k", "1"}, not_found},     {{"S", "k", "1\n[Other]\nk = 2"}, line_break},
        {{"S", "k", "1\r"}, line_break}, {{"S", "k\nx", "1"}, line_break},
    };
    for (const auto& c : cases) {
        // The first change is valid on its own. Pairing it with a bad one shows that a single bad
        // change refuses the whole list instead of returning half-changed text.
        auto result = apply_config_value_changes("[S]\nk = 0\n", {{"S", "k", "ok"}, c.change});
        ASSERT_FALSE(result.ok()) << c.change.value;
        EXPECT_EQ(result.error().code, "INVALID_CONFIG");
        EXPECT_EQ(result.error().message, c.message) << c.change.key << c.change.value;
    }
}

TEST(ConfigFileName, TrimsAndRefusesNamesThatLeaveTheFolder) {
    EXPECT_EQ(*validate_config_file_name("  a b.cfg \t"), "a b.cfg");
    EXPECT_EQ(*validate_config_file_name("README"), "README");
    // A leading dot is fine in a longer name; only the bare "." and ".." parts and doubled dots
    // are refused below.
    EXPECT_EQ(*validate_config_file_name(".hidden.cfg"), ".hidden.cfg");
    // A file in sub-folders, by its path below the configuration folder.
    EXPECT_EQ(*validate_config_file_name(" MonsterLabZ/Black Spider/x.json "), "MonsterLabZ/Black Spider/x.json");
    // Two dots are refused even inside a name, as in a..cfg, and so are empty path parts,
    // backslashes and colons. The last entry gives its length, 7, because a string_view made from
    // the literal alone would stop at the null character and look like the valid a.cfg.
    const std::initializer_list<std::string_view> refused = {
        "",         "   ",        ".",        "..",       "a..cfg",
        "../a.cfg", "a/../b.cfg", "/a.cfg",   "a//b.cfg", "a/",
        "./a.cfg",  "a/./b.cfg",  "a\\b.cfg", "C:a.cfg",  std::string_view("a.cfg\0x", 7)};
    for (std::string_view bad : refused) {
        auto result = validate_config_file_name(bad);
        ASSERT_FALSE(result.ok()) << bad;
        EXPECT_EQ(result.error().code, "INVALID_CONFIG");
        EXPECT_EQ(result.error().message, "That configuration file name is not allowed.");
    }
}

}  // namespace
}  // namespace tallowbox::valheim
