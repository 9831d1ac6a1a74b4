/*
 * Checks the line-based reading of VDF text: splitting a text into lines, taking the quoted tokens
 * from a line, and looking up a key's value or a library path among them. Keys are looked up
 * without naming the section they stand in.
 */
#include <gtest/gtest.h>

#include "core/text/lines.h"
#include "discovery/vdf.h"

namespace tallowbox {
namespace {

using Tokens = std::vector<std::string>;

TEST(TokenizeVdfLine, ReadsQuotedTokensOnly) {
    struct Case {
        std::string line;
        Tokens tokens;
    };
    // Inside quotes a backslash only makes the next character literal, so \n gives the letter n
    // and not a line break. A token left open at the end of the line is dropped, and text after //
    // is read like any other.
    const Case cases[] = {
        {R"(	"path"		"D:\\SteamLibrary")", {"path", R"(D:\SteamLibrary)"}},
        {R"("a\"b")", {"a\"b"}},
        {R"("a\nb")", {"anb"}},
        {R"("" "x")", {"", "x"}},
        {R"("done" "open)", {"done"}},
        {R"(// "path" "E:\\Old")", {"path", R"(E:\Old)"}},
        {R"({ unquoted } "k" words "v")", {"k", "v"}},
        {R"(\"x")", {"x"}},  // a backslash outside quotes escapes nothing: the quote opens a token
        {"", {}},
        {R"("ünï" "çødé")", {"ünï", "çødé"}},
    };
    for (auto& c : cases) EXPECT_EQ(tokenize_vdf_line(c.line), c.tokens) << c.line;
}

TEST(VdfValueForKey, FirstMatchingLineWinsIgnoringAsciiCase) {
    std::string manifest =
        "\"AppState\"\r\n{\r\n\t\"appid\"\t\t\"892970\"\r\n\t\"InstallDir\"\t\t\"Valheim\"\r\n"
        "\t\"UserConfig\"\r\n\t{\r\n\t\t\"installdir\"\t\t\"Other\"\r\n\t}\r\n}\r\n";
    EXPECT_EQ(vdf_value_for_key(manifest, "installdir"), "Valheim");
    EXPECT_EQ(vdf_value_for_key(manifest, "appid"), "892970");
    EXPECT_EQ(vdf_value_for_key(manifest, "buildid"), std::nullopt);
    // A longer key that merely starts with the wanted one does not match, and a key without a
    // value gives nothing.
    EXPECT_EQ(vdf_value_for_key("\"installdirx\" \"a\"\n\"installdir\"", "installdir"), std::nullopt);
}

TEST(SplitTextLines, DropsOnlyTheCarriageReturnBeforeALineFeed) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(split_text_lines("a\r\nb\n"), (Lines{"a", "b"}));
    // The last carriage return has no line feed after it, so it stays part of the text. An empty
    // line in the middle is kept, whereas a final line feed adds none.
    EXPECT_EQ(split_text_lines("a\n\nb\r"), (Lines{"a", "", "b\r"}));
    EXPECT_EQ(split_text_lines(""), Lines{});
}

TEST(VdfLibraryPathLine, OnlyPathLinesNameALibrary) {
    EXPECT_EQ(vdf_library_path_line(R"("path" "D:\\SteamLibrary")"), std::filesystem::path(R"(D:\SteamLibrary)"));
    EXPECT_EQ(vdf_library_path_line(R"("PATH" "/mnt/lib")"), std::filesystem::path("/mnt/lib"));
    EXPECT_EQ(vdf_library_path_line(R"("1" "D:\\SteamLibrary")"), std::nullopt);
    EXPECT_EQ(vdf_library_path_line(R"("path")"), std::nullopt);
}

}  // namespace
}  // namespace tallowbox
