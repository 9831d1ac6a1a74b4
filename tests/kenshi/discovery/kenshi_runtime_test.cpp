/*
 * Checks what is reported about the base game and RE_Kenshi from the files in a game folder. Cases
 * create a few small files, run the inspection and compare the two components it returns, base
 * game first. RE_Kenshi's health follows from which of its items exist and whether Plugins_x64.cfg
 * enables it. Its version is taken from a log line if one is found, and otherwise from the digest
 * of its DLL. The base game's state comes from the validation and version passed in by the caller.
 */
#include <gtest/gtest.h>

#include "core/hashing.h"
#include "kenshi/discovery/kenshi_runtime.h"
#include "support/diagnostic_codes.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

// Written as RE_Kenshi.dll and hashed again in the digest case, so the file and the expected
// digest agree.
constexpr std::string_view kDllBytes = "pretend RE_Kenshi library";

// RE_Kenshi is the one item made as a directory. Of the files only the DLL needs known bytes,
// because its digest can decide the version.
void install_re_kenshi_items(const testing::TempDir& dir, std::initializer_list<std::string_view> items) {
    for (std::string_view item : items) {
        if (item == "RE_Kenshi") {
            std::filesystem::create_directories(dir / "RE_Kenshi");
        } else {
            testing::write_file(dir / std::string(item), item == "RE_Kenshi.dll" ? std::string(kDllBytes) : "x");
        }
    }
}

// These four items are the complete set; leaving one out makes the component incomplete.
void install_full_re_kenshi(const testing::TempDir& dir) {
    install_re_kenshi_items(dir, {"RE_Kenshi.dll", "KenshiLib.dll", "CompressToolsLib.dll", "RE_Kenshi"});
}

// The base game is passed as valid so that only RE_Kenshi varies. A case can hand in its own
// expected digest to have the test bytes recognised.
RuntimeComponent re_kenshi(const testing::TempDir& dir, std::string_view expected = kReKenshi035DllSha256) {
    auto components = inspect_kenshi_runtime_components(dir.path(), ValidationState::kValid, "1.0.64", expected);
    EXPECT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].id, "base-kenshi");
    return components.at(1);
}

using testing::codes;

TEST(KenshiRuntime, NothingInstalledIsNotDetected) {
    testing::TempDir dir;
    auto re = re_kenshi(dir);
    EXPECT_FALSE(re.detected);
    EXPECT_EQ(re.health, RuntimeHealth::kNotDetected);
    EXPECT_EQ(re.location, std::nullopt);
    // Absence is not reported as a problem, and the dependency and kind are filled in all the
    // same.
    EXPECT_TRUE(re.diagnostics.empty());
    EXPECT_EQ(re.dependencies, std::vector<std::string>{"base-kenshi"});
    EXPECT_EQ(re.kind, RuntimeKind::kFramework);
}

TEST(KenshiRuntime, HealthFromItemsAndPluginLine) {
    struct Case {
        bool full;
        std::string plugins;
        RuntimeHealth health;
        std::vector<std::string> codes;
    };
    // The plugin line matches without regard to case, with blanks around the whole line and a CR
    // ignored. Blanks around the equals sign or a trailing semicolon break the match, which leaves
    // a complete install disabled. In the last case the line alone, with no files, is enough to
    // count as detected but incomplete. The version stays unknown throughout, as there is no log
    // and no DLL with the expected digest.
    const std::vector<Case> cases = {
        {true, "[x]\n  plugin=re_kenshi  \r\n", RuntimeHealth::kHealthy, {"RUNTIME_VERSION_UNKNOWN"}},
        {true,
         "Plugin = RE_Kenshi\nPlugin=RE_Kenshi;\n",
         RuntimeHealth::kDisabled,
         {"RUNTIME_DISABLED", "RUNTIME_VERSION_UNKNOWN"}},
        {false, "Plugin=RE_Kenshi\n", RuntimeHealth::kIncomplete, {"RUNTIME_INCOMPLETE", "RUNTIME_VERSION_UNKNOWN"}},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        if (c.full) install_full_re_kenshi(dir);
        testing::write_file(dir / "Plugins_x64.cfg", c.plugins);
        auto re = re_kenshi(dir);
        EXPECT_TRUE(re.detected);
        EXPECT_EQ(re.health, c.health) << c.plugins;
        EXPECT_EQ(codes(re.diagnostics), c.codes) << c.plugins;
        EXPECT_EQ(re.location, dir.path().string());
    }
}

TEST(KenshiRuntime, IncompleteNamesMissingItemsInOrder) {
    testing::TempDir dir;
    install_re_kenshi_items(dir, {"RE_Kenshi.dll"});
    auto re = re_kenshi(dir);
    // No plugin line exists here either, so missing items take precedence over being disabled.
    EXPECT_EQ(re.health, RuntimeHealth::kIncomplete);
    EXPECT_EQ(re.diagnostics[0].message,
              "RE_Kenshi is incomplete; missing: KenshiLib.dll, CompressToolsLib.dll, RE_Kenshi directory.");
    EXPECT_EQ(re.diagnostics[0].severity, DiagnosticSeverity::kWarning);

    testing::TempDir empty;
    testing::write_file(empty / "Plugins_x64.cfg", "Plugin=RE_Kenshi");
    EXPECT_EQ(re_kenshi(empty).diagnostics[0].message,
              "RE_Kenshi is incomplete; missing: RE_Kenshi.dll, KenshiLib.dll, CompressToolsLib.dll, RE_Kenshi "
              "directory.");
}

TEST(KenshiRuntime, VersionWordOfALogLine) {
    // The version is the word after the name and blanks; a colon right after the name spoils it.
    // Leading lowercase v's go before the punctuation is trimmed, so "vv1.0-beta," gives 1.0-beta
    // while "(vv0.3.1)" keeps its v's, hidden behind the bracket. An uppercase V stays, an
    // underscore is refused, and 32 characters is the longest word accepted.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"[info] RE_Kenshi 0.2.9 loaded", "0.2.9"},
        {"RE_Kenshi vv1.0-beta,", "1.0-beta"},
        {"RE_Kenshi V2.0", "V2.0"},
        {"RE_Kenshi (vv0.3.1)", "vv0.3.1"},
        {"RE_Kenshi: 0.3.5", std::nullopt},
        {"RE_Kenshi    \t 1.2", "1.2"},
        {"RE_Kenshi 1_2", std::nullopt},
        {"RE_Kenshi " + std::string(33, '1'), std::nullopt},
        {"RE_Kenshi " + std::string(32, '1'), std::string(32, '1')},
        {"RE_Kenshi ", std::nullopt},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(re_kenshi_version_in_line(line), expected) << line;
}

TEST(KenshiRuntime, VersionFromLogsThenDigest) {
    testing::TempDir dir;
    install_full_re_kenshi(dir);
    std::string twenty_lines;
    for (int i = 0; i < 20; ++i) twenty_lines += "noise\n";
    testing::write_file(dir / "RE_Kenshi_log.txt", twenty_lines + "RE_Kenshi 9.9.9\n");
    testing::write_file(dir / "RE_Kenshi.log", "RE_Kenshi 0.3.1 started\n");
    auto re = re_kenshi(dir);
    EXPECT_EQ(re.version, "0.3.1");
    ASSERT_EQ(re.version_signals.size(), 1u);
    EXPECT_EQ(re.version_signals[0], (VersionSignal{"runtime-version", "0.3.1", "RE_Kenshi.log"}));

    std::filesystem::remove(dir / "RE_Kenshi.log");
    std::string digest = sha256_hex(kDllBytes);
    // The digest is given in uppercase to show that hex case does not matter in the comparison.
    for (auto& c : digest) c = static_cast<char>(std::toupper(c));
    auto hashed = re_kenshi(dir, digest);
    EXPECT_EQ(hashed.version, "0.3.5");
    EXPECT_EQ(hashed.version_signals[0], (VersionSignal{"runtime-binary-hash", "0.3.5", "RE_Kenshi.dll SHA-256"}));

    // With the default digest the test bytes are not recognised, so neither source gives a
    // version. The component also counts as disabled, since no Plugins_x64.cfg was written.
    auto unknown = re_kenshi(dir);
    EXPECT_EQ(unknown.version, std::nullopt);
    EXPECT_EQ(codes(unknown.diagnostics), (std::vector<std::string>{"RUNTIME_DISABLED", "RUNTIME_VERSION_UNKNOWN"}));
}

TEST(KenshiRuntime, BaseGameAndLogSources) {
    testing::TempDir dir;
    testing::write_file(dir / "kenshi.log", "");
    testing::write_file(dir / "RE_Kenshi.log", "");
    auto components = inspect_kenshi_runtime_components(dir.path(), ValidationState::kIncomplete, std::nullopt);
    const auto& base = components[0];
    EXPECT_FALSE(base.detected);
    EXPECT_EQ(base.health, RuntimeHealth::kIncomplete);
    // The folder is reported as the location even when the base game is not counted as detected.
    EXPECT_EQ(base.location, dir.path().string());
    EXPECT_TRUE(base.version_signals.empty());
    ASSERT_EQ(base.log_sources.size(), 1u);
    EXPECT_EQ(base.log_sources[0],
              (RuntimeLogSource{"kenshi-log", "Kenshi log", (dir / "kenshi.log").string(), "kenshi-text"}));
    // Log sources are listed only for files that exist, so RE_Kenshi_log.txt is left out and just
    // the alternative log appears.
    ASSERT_EQ(components[1].log_sources.size(), 1u);
    EXPECT_EQ(components[1].log_sources[0].id, "re-kenshi-alt-log");

    // The folder is unchanged and only the arguments differ. The signal names currentVersion.txt
    // although no such file is here, because the version is taken from the caller.
    auto valid = inspect_kenshi_runtime_components(dir.path(), ValidationState::kValid, "1.0.64");
    EXPECT_TRUE(valid[0].detected);
    EXPECT_EQ(valid[0].health, RuntimeHealth::kHealthy);
    EXPECT_EQ(valid[0].version_signals, (std::vector<VersionSignal>{{"game-version", "1.0.64", "currentVersion.txt"}}));
}

}  // namespace
}  // namespace tallowbox
