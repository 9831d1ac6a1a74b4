/*
 * Checks how Kenshi's data/mods.cfg is parsed into load-order entries and how those entries are
 * then matched against installed mods. Most cases write the file into a temporary game folder,
 * inspect that folder and compare status, entries and diagnostics. The last two pass the entries
 * on to the resolve step, which updates entries and mods in place, so inspection has to run first.
 * A missing file is a successful result with a warning, while an oversized or unreadable one is an
 * error.
 */
#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "kenshi/discovery/kenshi_load_order.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

using State = LoadOrderEntryState;

// The result is checked with EXPECT because gtest's ASSERT macros return without a value and
// cannot be used in a function that returns one. Pass only content that the inspection accepts;
// the error cases call the inspection directly.
LoadOrderInspection inspect_text(const testing::TempDir& dir, const std::string& content) {
    testing::write_file(dir / "data" / "mods.cfg", content);
    auto result = inspect_kenshi_load_order(dir.path());
    EXPECT_TRUE(result.ok());
    return std::move(result).value();
}

InstalledMod mod_with_module(std::string module) {
    InstalledMod mod;
    mod.module_filename = std::move(module);
    return mod;
}

TEST(KenshiLoadOrder, MissingFileIsReportedNotFailed) {
    testing::TempDir dir;
    auto result = inspect_kenshi_load_order(dir.path());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->status, LoadOrderStatus::kMissing);
    EXPECT_TRUE(result->entries.empty());
    ASSERT_EQ(result->diagnostics.size(), 1u);
    EXPECT_EQ(result->diagnostics[0].code, "LOAD_ORDER_MISSING");
    EXPECT_EQ(result->diagnostics[0].severity, DiagnosticSeverity::kWarning);
    // The path is reported even though no file exists there.
    EXPECT_EQ(result->path, (dir / "data" / "mods.cfg").string());
}

TEST(KenshiLoadOrder, LinesBecomeEntries) {
    struct Case {
        std::string content;
        std::vector<std::string> raw;
        LoadOrderStatus status;
    };
    // Byte order marks are dropped only at the very start, even when doubled; one on a later line
    // stays in that entry. A CR goes only as part of CRLF, so a last line ending in a bare CR
    // keeps it. The final newline ends its line without opening another: "a.mod\n\n" gives two
    // entries, the second blank.
    const std::vector<Case> cases = {
        {"", {}, LoadOrderStatus::kClean},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "Foo.mod\r\nBar.mod",
         {"Foo.mod", "Bar.mod"},
         LoadOrderStatus::kClean},
        {"a.mod\n\xEF\xBB\xBF"
         "b.mod\n",
         {"a.mod",
          "\xEF\xBB\xBF"
          "b.mod"},
         LoadOrderStatus::kClean},
        {"Foo.mod\n\nBar.mod\n", {"Foo.mod", "", "Bar.mod"}, LoadOrderStatus::kMalformed},
        {"Foo.mod\r", {"Foo.mod\r"}, LoadOrderStatus::kClean},
        {"a.mod\n\n", {"a.mod", ""}, LoadOrderStatus::kMalformed},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        auto inspection = inspect_text(dir, c.content);
        EXPECT_EQ(inspection.status, c.status) << c.content;
        ASSERT_EQ(inspection.entries.size(), c.raw.size()) << c.content;
        for (std::size_t i = 0; i < c.raw.size(); ++i) {
            EXPECT_EQ(inspection.entries[i].raw, c.raw[i]);
            EXPECT_EQ(inspection.entries[i].position, i);
        }
        // A blank line shows in the status alone; it adds no diagnostic for the file as a whole.
        EXPECT_TRUE(inspection.diagnostics.empty());
    }
}

TEST(KenshiLoadOrder, EntryVerdicts) {
    testing::TempDir dir;
    auto inspection = inspect_text(dir, "  Foo.MOD  \n\nreadme.txt\nmod\nFoo.mod\r\n");
    const auto& e = inspection.entries;
    // Five lines give five entries: blank and malformed ones keep their place, and the closing
    // CRLF adds no sixth.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].module_filename, "Foo.MOD");
    EXPECT_EQ(e[0].raw, "  Foo.MOD  ");
    // A well-formed name stays unknown, without a diagnostic, until it is matched against the
    // installed mods.
    EXPECT_EQ(e[0].state, State::kUnknown);
    EXPECT_EQ(e[0].diagnostic, std::nullopt);
    EXPECT_EQ(e[1].module_filename, std::nullopt);
    EXPECT_EQ(e[1].state, State::kMalformed);
    EXPECT_EQ(e[1].diagnostic, "A blank load-order entry was preserved.");
    EXPECT_EQ(e[2].state, State::kMalformed);
    EXPECT_EQ(e[2].diagnostic, "Load-order entry 'readme.txt' does not name a .mod module.");
    // The bare word "mod" has no dot before it, so it does not count as a .mod name.
    EXPECT_EQ(e[3].state, State::kMalformed);
    EXPECT_EQ(inspection.status, LoadOrderStatus::kMalformed);
}

TEST(KenshiLoadOrder, InvalidUtf8IsKeptAsReplacementCharacters) {
    testing::TempDir dir;
    auto inspection = inspect_text(dir, "Fo\xFFo.mod\n");
    ASSERT_EQ(inspection.entries.size(), 1u);
    // The byte FF cannot occur in UTF-8. It becomes EF BF BD, the encoding of U+FFFD, and the rest
    // of the name survives. The name still ends in .mod, so it is the encoding that makes the file
    // malformed.
    EXPECT_EQ(inspection.entries[0].raw, "Fo\xEF\xBF\xBDo.mod");
    EXPECT_EQ(inspection.status, LoadOrderStatus::kMalformed);
    ASSERT_EQ(inspection.diagnostics.size(), 1u);
    EXPECT_EQ(inspection.diagnostics[0].code, "LOAD_ORDER_ENCODING");
}

TEST(KenshiLoadOrder, SizeLimit) {
    testing::TempDir dir;
    // The limit is inclusive: 2 MiB exactly is inspected, and one byte more turns the whole call
    // into an error.
    testing::write_file(dir / "data" / "mods.cfg", std::string(2'097'152, 'a'));
    EXPECT_TRUE(inspect_kenshi_load_order(dir.path()).ok());
    testing::write_file(dir / "data" / "mods.cfg", std::string(2'097'153, 'a'));
    auto result = inspect_kenshi_load_order(dir.path());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "MALFORMED_CONFIGURATION");
    EXPECT_EQ(result.error().message, "Kenshi's load-order file exceeds the safe inspection limit.");
}

TEST(KenshiLoadOrder, ReadFailures) {
    struct Case {
        std::errc error;
        std::string_view code;
        std::string_view message;
    };
    const Case cases[] = {
        {std::errc::permission_denied, "PERMISSION_FAILURE", "Tallowbox cannot read Kenshi's load-order file."},
        {std::errc::io_error, "FILE_UNREADABLE", "Kenshi's load-order file could not be read."},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::write_file(dir / "data" / "mods.cfg", "a.mod\n");
        // The file really exists, so the error comes from the read fault and not from the
        // missing-file path, which would succeed.
        ScopedFsFault fault(FsStep::kRead, dir / "data" / "mods.cfg", c.error);
        auto result = inspect_kenshi_load_order(dir.path());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code);
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(KenshiLoadOrder, ResolveEnablesModsAndSettlesEntries) {
    testing::TempDir dir;
    // Positions count every line, blank and malformed ones included, so bar.MOD sits at 5. Names
    // match without regard to case: foo.mod hits Foo.mod again, and bar.MOD enables Bar.mod.
    auto inspection = inspect_text(dir, "Foo.mod\nfoo.mod\nMissing.mod\n\nnotes\nbar.MOD\n");
    std::vector<InstalledMod> mods = {mod_with_module("Foo.mod"), mod_with_module("Bar.mod"),
                                      mod_with_module("Idle.mod")};
    resolve_kenshi_load_order(inspection.entries, mods);

    EXPECT_TRUE(mods[0].enabled);
    EXPECT_EQ(mods[0].load_order_position, 0u);
    ASSERT_EQ(mods[0].diagnostics.size(), 1u);
    EXPECT_EQ(mods[0].diagnostics[0].code, "DUPLICATE_LOAD_ORDER_ENTRY");
    EXPECT_TRUE(mods[1].enabled);
    EXPECT_EQ(mods[1].load_order_position, 5u);
    EXPECT_TRUE(mods[1].diagnostics.empty());
    EXPECT_FALSE(mods[2].enabled);
    EXPECT_EQ(mods[2].load_order_position, std::nullopt);

    const auto& e = inspection.entries;
    EXPECT_EQ(e[0].state, State::kResolved);
    EXPECT_EQ(e[1].state, State::kResolved);
    EXPECT_EQ(e[2].state, State::kUnknown);
    // The entry was already unknown after parsing; resolving adds the explanation once no
    // installed mod matches.
    EXPECT_EQ(e[2].diagnostic, "Enabled entry 'Missing.mod' was not found in the discovered mod inventory.");
    EXPECT_EQ(e[3].state, State::kMalformed);
    EXPECT_EQ(e[4].state, State::kMalformed);
    EXPECT_EQ(e[5].state, State::kResolved);
    EXPECT_EQ(e[5].diagnostic, std::nullopt);
}

TEST(KenshiLoadOrder, UnknownEntriesKeepTheFileClean) {
    testing::TempDir dir;
    auto inspection = inspect_text(dir, "Missing.mod\n");
    std::vector<InstalledMod> mods;
    resolve_kenshi_load_order(inspection.entries, mods);
    // The status is settled while parsing, and resolving receives only the entries, so an
    // uninstalled mod cannot turn a clean file malformed.
    EXPECT_EQ(inspection.status, LoadOrderStatus::kClean);
    EXPECT_EQ(inspection.entries[0].state, State::kUnknown);
}

}  // namespace
}  // namespace tallowbox
