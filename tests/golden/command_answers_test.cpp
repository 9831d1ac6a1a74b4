// The answers of the commands whose speed the benchmarks watch (configuration load, state save,
// Kenshi inspection, pack install), on fixed fixtures, compared with a recorded transcript: faster
// code must answer byte for byte what the code before it answered. Folder paths read "$ROOT" and
// the installation id "kenshi-ID", the only parts that change from run to run.
// TALLOWBOX_WRITE_GOLDEN=1 rewrites the transcript after a deliberate change of an answer.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/hashing.h"
#include "kenshi/discovery/kenshi_inspection.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/fake_clock.h"
#include "support/json_quote.h"
#include "support/temp_dir.h"
#include "state/state_documents.h"
#include "valheim/packs/pack_fixture.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// Built from a compile-time folder and not the working directory, so reading and rewriting reach
// the same transcript wherever the test is started.
const fs::path kGolden = fs::path(TALLOWBOX_TESTS_DIR) / "golden" / "command_answers.txt";

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so without this return the loop would never
    // end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Every entry under `root`, sorted, with each file's bytes (short ones) or their digest.
std::string tree_listing(const fs::path& root) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        auto name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            lines.push_back("  d " + name);
            continue;
        }
        // Files of up to 40 bytes appear with their text, so a difference in the transcript can be
        // read directly; longer ones show only that they changed.
        auto bytes = testing::read_file_text(entry.path());
        lines.push_back("  f " + name + " = " + (bytes.size() <= 40 ? bytes : "sha256:" + sha256_hex(bytes)));
    }
    // Directory iteration has no fixed order, so without sorting the transcript could differ
    // between runs. The letter after the indent puts all folders before all files.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

struct Replacement {
    std::string from;
    std::string to;
};

// Gathers the answers into one text in the order of the calls, each under a heading with its
// label. It keeps a reference to the harness, which must therefore outlive it, and its own copy of
// the replacements.
class Transcript {
public:
    Transcript(testing::CommandHarness& harness, std::vector<Replacement> replacements)
        : harness_(harness), replacements_(std::move(replacements)) {}

    void call(const std::string& label, std::string_view command, const std::string& args) {
        auto answer = harness_.call(command, args);
        // Replacing comes before the length check and the digest: a digest taken over the real
        // temporary paths would be different in each run.
        auto body = normalised(answer.text);
        // A long answer is recorded by its digest, which compares as well and keeps the file small.
        if (body.size() > 16384) body = std::to_string(body.size()) + " bytes, sha256:" + sha256_hex(body);
        // The kind is written as its number, so reordering that enumeration changes the transcript
        // even if the answers mean the same.
        text_ += "== " + label + "\n" + std::to_string(static_cast<int>(answer.kind)) + " " + body + "\n";
    }
    // Unlike call, this adds no line feed after the body, so the body has to bring its own, as
    // tree_listing and file_digest do.
    void note(const std::string& label, const std::string& body) { text_ += "== " + label + "\n" + normalised(body); }
    const std::string& text() const { return text_; }

private:
    std::string normalised(std::string text) const {
        // The replacements run in the order they were given, each on the result of the one before,
        // so an earlier one can take away text a later one would have matched.
        for (const auto& r : replacements_) replace_all(text, r.from, r.to);
        return text;
    }
    testing::CommandHarness& harness_;
    std::vector<Replacement> replacements_;
    std::string text_;
};

// Packs the awkward inputs of a settings file into one text: a key before any section, mixed line
// endings, a repeated key, a name outside ASCII, a byte that is invalid in UTF-8, a multi-byte
// character cut short, a value with its own equals sign, lines lacking a key or an equals sign,
// and no final line feed.
constexpr std::string_view kConfigText =
    "## Settings file was created by plugin Gold v1.0\n"
    "## Plugin GUID: gold\n"
    "loose = before any section\n"
    "\n"
    "[General]\r\n"
    "\r\n"
    "## Whether it runs.\r\n"
    "## A second line.\r\n"
    "# Setting type: Boolean\r\n"
    "# Default value: true\r\n"
    "Enabled = false\r\n"
    "\n"
    "# Setting type: Int32\n"
    "# Default value: 5\n"
    "# Acceptable value range: From 1 to 10\n"
    "Count = 7\n"
    "Count = 8\n"
    "\n"
    "[Caf\xc3\xa9 \xf0\x9f\x98\x80]\n"
    "# Setting type: Mode\n"
    "# Acceptable values: Fast, Slow,  Off\n"
    "Mode = Slow\n"
    "Broken = bad \xff bytes \xe2\x82 cut\n"
    "Equation = a = b\n"
    "# Setting type: LogLevel\n"
    "# Acceptable values: None, Info, All\n"
    "Log = Info, All\n"
    "   = no key\n"
    "no equals here\n"
    "last = no newline";

// Differs from the settings text in chosen ways: other values for Enabled and Mode, both entries
// of the repeated Count changed, an invalid byte in a value, and a key the settings do not have.
constexpr std::string_view kBaselineText =
    "[General]\n"
    "Enabled = true\n"
    "Count = 3\n"
    "Count = 4\n"
    "[Caf\xc3\xa9 \xf0\x9f\x98\x80]\n"
    "Mode = Fast \xc0\n"
    "OnlyHere = 1\n";

void make_config_fixture(const fs::path& profiles) {
    auto config = profiles / "p1/BepInEx/config";
    auto baseline = profiles / "p1/pack-baseline/config";
    write_file(config / "mix.cfg", std::string(kConfigText));
    write_file(baseline / "mix.cfg", std::string(kBaselineText));
    write_file(config / "same.cfg", "[A]\nx = 1\n");
    write_file(baseline / "same.cfg", "[A]\nx = 1\n");
    write_file(config / "nobase.cfg", "[A]\r\nflag = true\r\n");
    // After the byte order mark, the value holds an encoded surrogate, which is not valid UTF-8
    // either.
    write_file(config / "bom.cfg", "\xef\xbb\xbf[A]\nx = \xed\xa0\x80\n");
    write_file(baseline / "bom.cfg", "\xef\xbb\xbf[A]\nx = 2\n");
    write_file(config / "empty.cfg", "");
    // These two files lie on either side of 1 MiB: this one has 1,048,577 bytes and the next
    // exactly 1,048,576.
    write_file(config / "big.cfg", std::string(1024 * 1024 + 1, 'x'));
    write_file(config / "limit.cfg", std::string(1024 * 1024, '#'));
    // A folder with a settings file's name, so that loading it takes the path for something that
    // exists but is no file.
    fs::create_directories(config / "folder.cfg");
}

void make_kenshi_fixture(const fs::path& root) {
    write_file(root / "kenshi_x64.exe", "MZ");
    write_file(root / "currentVersion.txt", " 1.0.65 \n");
    write_file(root / "Plugins_x64.cfg", "Plugin=RE_Kenshi\n");
    write_file(root / "RE_Kenshi.dll", "dll");
    write_file(root / "RE_Kenshi_log.txt", "start\nRE_Kenshi v0.3.4 loaded\n");
    write_file(root / "kenshi.log", "log");
    // The list mixes names whose files are written below with Missing.mod, which has none, and an
    // empty line in between.
    write_file(root / "data/mods.cfg", "Alpha.mod\nbeta.MOD\nMissing.mod\n\ninner.mod\nc.mod\n");
    auto mods = root / "mods";
    write_file(mods / "Alpha/Alpha.mod", "m");
    // The 3 is deliberately no string, which records how an entry of the wrong type is answered.
    write_file(mods / "Alpha/RE_Kenshi.json", R"({"Plugins":["sub\\a.dll", 3],"PreloadPlugins":["pre.dll"]})");
    write_file(mods / "Alpha/a.dll", "MZ");
    write_file(mods / "Alpha/pre.dll", "MZ");
    write_file(mods / "Alpha/extra.DLL", "MZ");
    write_file(mods / "Alpha/notes.txt", "x");
    fs::create_directories(mods / "Alpha/folder.dll");
    // One link leads to a real file and the next to nothing, so the transcript holds the answer
    // for both kinds.
    fs::create_symlink(mods / "Alpha/extra.DLL", mods / "Alpha/linked.dll");
    fs::create_symlink(mods / "Alpha/gone", mods / "Alpha/dangling.dll");
    write_file(mods / "Beta/beta.MOD", "m");
    // The mod files under Beta lie at three depths, which fixes in the transcript how far down the
    // inspection looks.
    write_file(mods / "Beta/sub/inner.mod", "m");
    write_file(mods / "Beta/sub/deeper/too.mod", "m");
    write_file(mods / "Beta/loose.dll", "MZ");
    write_file(mods / "Broken/re_kenshi.JSON", "{not json");
    write_file(mods / "Broken/b.mod", "m");
    write_file(mods / "Dir/c.mod", "m");
    // Here the manifest's name belongs to a folder, whereas Broken has a manifest file that is not
    // valid JSON.
    fs::create_directories(mods / "Dir/RE_Kenshi.json");
    write_file(mods / "Empty/readme.txt", "nothing");
    write_file(mods / "stray.mod", "not a folder");
    write_file(root / "elsewhere/Gamma/gamma.mod", "m");
    // The linked mod's real folder lies outside mods, so it can be reached there only by following
    // the link.
    fs::create_directory_symlink(root / "elsewhere/Gamma", mods / "Linked");
}

std::string file_digest(const fs::path& file) {
    std::error_code error;
    // A file not yet written gets its own word, so the transcript tells a save that wrote nothing
    // from one that left an empty file.
    if (!fs::exists(file, error)) return "absent\n";
    return "sha256:" + sha256_hex(testing::read_file_text(file)) + "\n";
}

// The steps share one storage and build on each other: what a save or an install answers can
// depend on the files left by the steps before it. Adding, removing or moving a step can therefore
// change later entries too.
TEST(CommandAnswers, MatchTheRecordedTranscript) {
    testing::TempDir dir;
    testing::CommandHarness harness;
    testing::FakeClock clock;
    // The time is fixed so that an answer or file that carries a timestamp comes out the same in
    // each run.
    clock.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'765'000'000'123));
    platform::ScopedPlatform scoped{{.clock = &clock}};
    auto& storage = harness.storage();
    auto kenshi = dir / "Kenshi";
    // Has to come before the transcript is set up, because fs::canonical throws if the Kenshi
    // folder does not exist.
    make_kenshi_fixture(kenshi);
    Transcript out(harness, {{kenshi_installation_id(fs::canonical(kenshi)), "kenshi-ID"},
                             {dir.path().string(), "$ROOT/fixtures"},
                             {harness.data_dir().string(), "$ROOT/data"}});

    make_config_fixture(storage.valheim.profiles_dir);
    // The last two names have no fixture file in the config folder: gone.cfg is never written, and
    // ../mix.cfg points out of that folder.
    for (auto name : {"mix.cfg", "same.cfg", "nobase.cfg", "bom.cfg", "empty.cfg", "big.cfg", "limit.cfg", "folder.cfg",
                      "gone.cfg", "../mix.cfg"}) {
        out.call(std::string("load_valheim_config ") + name, "load_valheim_config",
                 R"({"profileId":"p1","fileName":)" + testing::json_quoted(name) + "}");
    }
    out.call("load_valheim_config of another profile", "load_valheim_config",
             R"({"profileId":"p2","fileName":"mix.cfg"})");

    out.call("inspect_kenshi_installation", "inspect_kenshi_installation",
             R"({"path":)" + testing::json_quoted(kenshi.string()) + "}");
    write_file(kenshi / "mods.cfg.bak", "");
    fs::remove_all(kenshi / "mods");
    out.call("inspect_kenshi_installation without mods", "inspect_kenshi_installation",
             R"({"path":)" + testing::json_quoted(kenshi.string()) + "}");

    auto state = storage.state.state_file;
    // Records the state file after each answer as well, so a save that is refused but still
    // touches the file shows up.
    auto save = [&](const std::string& label, const std::string& json) {
        out.call("save_state " + label, "save_state", R"({"json":)" + testing::json_quoted(json) + "}");
        out.note("state file after " + label, file_digest(state));
    };
    const std::string v2 = testing::state_v2(3).dump();
    const std::string v1 = testing::state_v1().dump(2);
    auto neon = testing::state_v2();
    neon["settings"]["theme"] = "neon";
    auto long_name = testing::state_v2();
    long_name["profiles"][0]["name"] = std::string(61, 'n');
    // Comes before any load_state on purpose, to record what a save answers at that point; the
    // load follows directly.
    save("before load", v2);
    out.call("load_state fresh", "load_state", "{}");
    save("v2", v2);
    save("v2 again", v2);
    save("v1", v1);
    save("broken", "{\"schemaVersion\":2,");
    save("version 3", R"({"schemaVersion":3})");
    save("version text", R"({"schemaVersion":"2"})");
    save("bad theme", neon.dump());
    save("long profile name", long_name.dump());
    save("missing settings", R"({"schemaVersion":2,"lastGameId":null,"installations":[],"profiles":[]})");
    save("byte order mark", "\xef\xbb\xbf" + v2);
    save("trailing text", v2 + " x");
    // This is one byte more than 4 MiB, which is 4,194,304 bytes.
    save("too large", std::string(4'194'305, ' '));
    // From here the file is written directly, behind the back of save_state, so the next save
    // meets contents on disk that it did not put there: first an incomplete state, then invalid
    // UTF-8, then a valid state of the older version.
    write_file(state, "{\"schemaVersion\":2}");
    save("over a disk file that is no state", v2);
    write_file(state, "\xff");
    save("over a disk file that is no UTF-8", v2);
    write_file(state, v1);
    save("over another valid disk file", v2);
    save("the same again", v2);
    out.call("load_state after saves", "load_state", "{}");

    auto pack = storage.valheim.packs_dir / "gold-pack";
    valheim::testing_packs::make_library_pack(pack);
    // Adds files whose own text says whether they should arrive; the workspace listing after each
    // install shows which of them did.
    write_file(pack / "runtime/BepInEx/core/0Harmony.dll", "harmony");
    write_file(pack / "runtime/BepInEx/LogOutput.log", "skipped");
    write_file(pack / "runtime/BepInEx/cache/x.bin", "skipped");
    write_file(pack / "plugins/zeta/deep/er/file.txt", "deep");
    write_file(pack / "plugins/zeta/changelog.txt", "skipped");
    // Well over the 40 bytes that tree_listing shows as text, so it is listed by its digest.
    write_file(pack / "plugins/big.bin", std::string(300'000, 'b'));
    write_file(pack / "profile-art.png", "PNG");
    auto install = [&](const std::string& label) {
        out.call("install_valheim_pack " + label, "install_valheim_pack", R"({"packId":"gold-pack","profileId":"p9"})");
        out.note("workspace after " + label, tree_listing(storage.valheim.profiles_dir / "p9"));
    };
    install("fresh");
    // Prepares the second install: A.cfg now differs in the profile and in the pack, while b.cfg
    // is changed only in the pack. The two plugin and core files are put into the profile alone.
    write_file(storage.valheim.profiles_dir / "p9/BepInEx/config/A.cfg", "a = profile");
    write_file(storage.valheim.profiles_dir / "p9/BepInEx/plugins/extra.dll", "replaced");
    write_file(storage.valheim.profiles_dir / "p9/BepInEx/core/mine.dll", "kept");
    write_file(pack / "config/A.cfg", "a = pack");
    write_file(pack / "config/b.cfg", "value = 2");
    install("with a profile change and a pack change");
    // The pack now holds the same text the profile was given earlier, so both sides agree on
    // A.cfg.
    write_file(pack / "config/A.cfg", "a = profile");
    install("with the same change on both sides");
    // Without its baseline copy nothing tells which side changed b.cfg, and the profile's text
    // differs from the pack's.
    fs::remove(storage.valheim.profiles_dir / "p9/pack-baseline/config/b.cfg");
    write_file(storage.valheim.profiles_dir / "p9/BepInEx/config/b.cfg", "value = mine");
    install("without a baseline");
    out.call("install_valheim_pack of a missing pack", "install_valheim_pack", R"({"packId":"gone","profileId":"p9"})");

    // The variable only has to be set; its value does not matter. The file is written before the
    // comparison, so a rewriting run compares the new transcript with itself.
    if (std::getenv("TALLOWBOX_WRITE_GOLDEN")) write_file(kGolden, out.text());
    EXPECT_EQ(out.text(), testing::read_file_text(kGolden));
}

}  // namespace
}  // namespace tallowbox
