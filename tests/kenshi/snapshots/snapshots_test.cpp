/*
 * Captures, lists and reloads Kenshi snapshots against a temporary game folder and pins the ids,
 * file contents, error codes and messages that come out. The fixture builds a valid installation
 * with one mod and puts a fake clock and random source in place, so a capture has a known id and
 * time. Some tests go through capture_kenshi_snapshot, while others write files straight into the
 * store to give listing and loading damaged or foreign content. The store folder does not exist
 * until something writes to it, which lets tests prove that a refused or read-only call created
 * nothing.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "core/files/disk_full.h"
#include "core/files/fs_error.h"
#include "kenshi/discovery/kenshi_records_json.h"
#include "support/kenshi_fixture.h"
#include "json/json.h"
#include "kenshi/snapshots/snapshot_id.h"
#include "kenshi/snapshots/snapshots.h"
#include "platform/services.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/fake_clock.h"
#include "support/fake_random.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using tallowbox::testing::read_file_text;
using tallowbox::testing::TempDir;
using tallowbox::testing::write_file;

// std::toupper takes an int that must be EOF or fit an unsigned char, so each char is cast first;
// a negative char would be undefined behaviour.
std::string to_upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Already in canonical form, lower case with hyphens, so a file written as kId + ".json" is the
// one a load of kId opens.
constexpr std::string_view kId = "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d";

// Member order matters: store and game are built from dir, and scoped takes the addresses of clock
// and random. Destruction runs in reverse, so the platform override ends before the fakes it
// points to, and the folder goes last.
struct SnapshotFixture {
    TempDir dir;
    // Only a path: the constructor does not make this folder, and several tests check that it is
    // still absent.
    fs::path store = dir / "snapshots" / "kenshi";
    fs::path game = dir / "library" / "steamapps" / "common" / "Kenshi";
    testing::FakeClock clock;
    testing::FakeRandom random;
    platform::ScopedPlatform scoped{{.clock = &clock, .random = &random}};

    SnapshotFixture() {
        tallowbox::testing::make_valid_kenshi(game);
        tallowbox::testing::make_kenshi_mod(game / "mods", "Alpha", {"Alpha.mod"});
        write_file(game / "data" / "mods.cfg", "Alpha.mod\n");
        // The 123 ms show that capture times keep their milliseconds: this instant is expected as
        // "2026-12-12T19:05:01.123Z".
        clock.time = sys_days{2026y / 12 / 12} + 19h + 5min + 1s + 123ms;
    }
    // A stored snapshot with the given capture time, under the given file name.
    void store_snapshot(const std::string& file_name, const std::string& id, const std::string& captured_at) {
        // The file name and the id are independent, so a test can tell whether a summary took its
        // id from the content or from the name.
        KenshiSnapshot snapshot;
        snapshot.schema_version = 1;
        snapshot.id = id;
        snapshot.game_id = "kenshi";
        snapshot.captured_at = captured_at;
        snapshot.installation.path = "/games/Kenshi";
        // Two mods with only the first enabled keep the two mod counts apart: with the single
        // warning below, the summary shows modCount 2, enabledModCount 1 and warningCount 1.
        snapshot.mods.resize(2);
        snapshot.mods[0].enabled = true;
        snapshot.warnings.resize(1);
        write_file(store / file_name, json::write_pretty(snapshot));
    }
};

TEST(KenshiSnapshotId, EveryUuidFormNamesTheSameFile) {
    const std::string canonical(kId);
    // Upper case, braces, the urn:uuid: prefix and 32 bare digits must all lead to one spelling,
    // because that spelling names the file on disk.
    for (const std::string& text :
         std::vector<std::string>{canonical, std::string("0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D"), "{" + canonical + "}",
                                  "urn:uuid:" + canonical, std::string("0a1b2c3d4e5f4a6b8c7d8e9f0a1b2c3d")}) {
        EXPECT_EQ(canonical_snapshot_id(text), canonical) << text;
    }
    // Braces are accepted only around the hyphenated form, not around bare digits. The last two
    // texts keep the right length of 36: one ends in g, which is no hex digit, and the other has a
    // 0 where the first hyphen belongs.
    for (const std::string& text : std::vector<std::string>{
             "abc", "", "../0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c", "{0a1b2c3d4e5f4a6b8c7d8e9f0a1b2c3d}",
             "0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3g", "0a1b2c3d04e5f-4a6b-8c7d-8e9f0a1b2c3d"}) {
        EXPECT_EQ(canonical_snapshot_id(text), std::nullopt) << text;
    }
}

TEST(KenshiSnapshots, ACaptureIsStoredAndLoadsBackUnchanged) {
    SnapshotFixture f;
    // The manifest sits where a Steam library keeps it, yet a capture from a path given by the
    // caller is still recorded as a manual selection.
    write_file(f.dir / "library" / "steamapps" / "appmanifest_233860.acf", "\"AppState\"\n{\n\"buildid\" \"42\"\n}\n");
    tallowbox::testing::LogCapture logs;
    auto captured = capture_kenshi_snapshot(f.store, f.game.string());
    ASSERT_TRUE(captured) << captured.error().message;
    // The bytes 00 to 0f in order, with the version 4 and variant bits of a UUID set on top: 06
    // became 46 and 08 became 88.
    EXPECT_EQ(captured->id, "00010203-0405-4607-8809-0a0b0c0d0e0f");
    EXPECT_EQ(captured->captured_at, "2026-12-12T19:05:01.123Z");
    EXPECT_EQ(captured->installation.source, InstallationSource::kManual);
    EXPECT_EQ(captured->installation.discovery_method, "manual-selection");
    ASSERT_EQ(captured->mods.size(), 1u);

    auto file = f.store / (captured->id + ".json");
    // The file holds exactly the pretty JSON of the returned value, with no newline after the
    // closing brace.
    EXPECT_EQ(read_file_text(file), json::write_pretty(*captured));
    EXPECT_NE(read_file_text(file).back(), '\n');
    EXPECT_EQ(logs.records().back(), "[tallowbox_desktop::snapshot][INFO] Kenshi snapshot captured");

    // The stored name is lower case without braces, so this load succeeds only if the id is
    // brought to canonical form before the path is built.
    auto loaded = load_kenshi_snapshot(f.store, "{" + to_upper(captured->id) + "}");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, *captured);
}

// A snapshot taken while a replace's private folders stand in the mods folder, or after a kill left
// them, stores the mod once and no private name, for good.
TEST(KenshiSnapshots, AStoredSnapshotNamesNoFolderThisProgramKeepsForItself) {
    SnapshotFixture f;
    // Both folders hold the same Alpha.mod as the real mod, so a scan that took them in would give
    // three mods instead of one.
    tallowbox::testing::make_kenshi_mod(f.game / "mods", ".tallowbox-new-a1b2c3", {"Alpha.mod"});
    tallowbox::testing::make_kenshi_mod(f.game / "mods", ".tallowbox-old-d4e5f6", {"Alpha.mod"});
    auto captured = capture_kenshi_snapshot(f.store, f.game.string());
    ASSERT_TRUE(captured) << captured.error().message;
    ASSERT_EQ(captured->mods.size(), 1u);
    EXPECT_EQ(captured->mods[0].id, "native:Alpha:Alpha.mod");
    // Searching the raw text covers the whole document, so a private name in a warning or a path
    // would fail here too, not just one in the mod list.
    EXPECT_EQ(read_file_text(f.store / (captured->id + ".json")).find(".tallowbox-"), std::string::npos);
}

TEST(KenshiSnapshots, CaptureNeedsAValidInstallation) {
    SnapshotFixture f;
    // A path of nothing but spaces counts as no choice and gets its own message, unlike a path
    // that does not exist.
    auto blank = capture_kenshi_snapshot(f.store, "   ");
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().code, "INVALID_INSTALLATION");
    EXPECT_EQ(blank.error().message, "Choose a Kenshi installation folder.");

    // Without the executable the folder still exists but is no valid installation, which separates
    // this case from the missing folder below.
    fs::remove(f.game / "kenshi_x64.exe");
    auto invalid = capture_kenshi_snapshot(f.store, f.game.string());
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().message, "A snapshot can only be captured from a valid Kenshi installation.");

    auto missing = capture_kenshi_snapshot(f.store, (f.dir / "nowhere").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "INSTALLATION_NOT_FOUND");
    // Checked after all three refusals: the installation is validated before any storage is
    // created.
    EXPECT_FALSE(fs::exists(f.store));
}

// Each fault hits one step of the write, and the message tells which one failed while the code
// stays SNAPSHOT_WRITE. The create-folder case must fail even when the store is already there, so
// capture goes through that step in both rounds.
TEST(KenshiSnapshots, StorageFailuresNameTheirStepAndLeaveNoFile) {
    struct Case {
        FsStep step;
        std::errc error;
        std::string message;
    };
    const Case cases[] = {
        {FsStep::kCreateDir, std::errc::permission_denied, "Snapshot storage cannot be created."},
        {FsStep::kOpen, std::errc::io_error, "Snapshot storage is unavailable."},
        {FsStep::kWrite, std::errc::io_error, "Snapshot could not be written."},
        {FsStep::kRename, std::errc::io_error, "Snapshot could not be committed."},
        {FsStep::kOpen, std::errc::no_space_on_device, "Snapshot storage is unavailable."},
        {FsStep::kWrite, std::errc::no_space_on_device, "Snapshot could not be written."},
    };
    // A failed capture leaves nothing new: not even the folders it made on its way, while a
    // store that was there stays with what it held.
    for (bool store_there : {false, true}) {
        for (const auto& c : cases) {
            // A new fixture for each case, so nothing left by one failure can hide or cause
            // another.
            SnapshotFixture f;
            if (store_there) fs::create_directories(f.store);
            ScopedFsFault fault(c.step, f.store, c.error);
            auto captured = capture_kenshi_snapshot(f.store, f.game.string());
            ASSERT_FALSE(captured);
            EXPECT_EQ(captured.error().code, "SNAPSHOT_WRITE");
            // A full disk is named, with the store's folder.
            const bool full = c.error == std::errc::no_space_on_device;
            // For a full disk at the write step the text is "Snapshot could not be written.", a
            // space, and then the sentence from no_space_left for the store folder.
            EXPECT_EQ(captured.error().message, full ? c.message + " " + no_space_left(f.store) : c.message);
            if (store_there) {
                EXPECT_TRUE(fs::is_directory(f.store) && fs::is_empty(f.store)) << c.message;
            } else {
                // Looks at the parent of the store: capture has to make two levels, snapshots and
                // kenshi, and must take both away again when it fails.
                EXPECT_FALSE(fs::exists(f.dir / "snapshots")) << c.message;
            }
        }
    }
}

TEST(KenshiSnapshots, AFreshDataFolderListsNothingAndCreatesNothing) {
    SnapshotFixture f;
    // A store that does not exist yet is an empty list, not an error; only a folder that is there
    // but cannot be listed, as below, gives SNAPSHOT_READ.
    auto listed = list_kenshi_snapshots(f.store);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
    EXPECT_FALSE(fs::exists(f.store));

    fs::create_directories(f.store);
    ScopedFsFault fault(FsStep::kList, f.store, std::errc::io_error);
    auto unreadable = list_kenshi_snapshots(f.store);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, "SNAPSHOT_READ");
    EXPECT_EQ(unreadable.error().message, "Snapshot storage cannot be read.");
}

TEST(KenshiSnapshots, TheListSummarisesEveryFileNewestFirst) {
    SnapshotFixture f;
    f.store_snapshot("older.json", "older-id", "2026-01-01T00:00:00.000Z");
    f.store_snapshot("newer.json", "newer-id", "2026-06-01T00:00:00.000Z");
    // The extension is matched whatever its case, and valid JSON that is not an object is reported
    // as unsupported, not malformed.
    write_file(f.store / "notes.JSON", "[]");
    write_file(f.store / "future.json", R"({"schemaVersion": 2, "id": "x", "capturedAt": "2030-01-01T00:00:00.000Z"})");
    // A version must be written as an integer: 1.0 equals 1 as a number but does not count as
    // schema 1.
    write_file(f.store / "float.json", R"({"schemaVersion": 1.0})");
    write_file(f.store / "nomods.json", R"({"schemaVersion": 1, "id": "y"})");
    write_file(f.store / "text.json", "not json");
    // A lone 0xff byte is not valid UTF-8, so this file fails as unreadable before its JSON is
    // looked at.
    write_file(f.store / "bytes.json", "\xff");
    write_file(f.store / "ignored.txt", "{}");
    // A name that is only ".json" has no stem to serve as an id; std::filesystem treats it as a
    // file without an extension.
    write_file(f.store / ".json", "{}");
    fs::create_directories(f.store / "folder.json");

    auto listed = list_kenshi_snapshots(f.store);
    ASSERT_TRUE(listed);
    std::vector<std::string> ids;
    for (const auto& summary : *listed) ids.push_back(summary.id);
    // Eleven entries were made; ignored.txt and .json are left out, while the directory
    // folder.json is listed with a diagnostic.
    ASSERT_EQ(ids.size(), 9u);
    // Only these three have a capture time to sort by: 2030, then June and January 2026. The
    // entries without one come after them, and their order is not checked.
    EXPECT_EQ((std::vector<std::string>(ids.begin(), ids.begin() + 3)),
              (std::vector<std::string>{"x", "newer-id", "older-id"}));

    auto find = [&](const std::string& id) {
        return *std::ranges::find_if(*listed, [&](const SnapshotSummary& s) { return s.id == id; });
    };
    EXPECT_EQ(
        json::write_compact(find("newer-id")),
        R"({"id":"newer-id","schemaVersion":1,"status":"available","capturedAt":"2026-06-01T00:00:00.000Z",)"
        R"("installationPath":"/games/Kenshi","modCount":2,"enabledModCount":1,"warningCount":1,"diagnostic":null})");
    // An unsupported schema keeps the id and capture time it could read, while the fields that
    // depend on the layout of schema 1 are null.
    EXPECT_EQ(json::write_compact(find("x")),
              R"({"id":"x","schemaVersion":2,"status":"unsupported","capturedAt":"2030-01-01T00:00:00.000Z",)"
              R"("installationPath":null,"modCount":null,"enabledModCount":null,"warningCount":null,)"
              R"("diagnostic":"Unsupported snapshot schema; the original file was preserved."})");
    // This file has no id of its own, so the summary uses the file name without its extension.
    EXPECT_EQ(find("notes").status, SnapshotStatus::kUnsupported);
    EXPECT_EQ(find("notes").schema_version, 0u);
    EXPECT_EQ(find("notes").captured_at, std::nullopt);
    EXPECT_EQ(find("float").status, SnapshotStatus::kUnsupported);
    // The content says id "y", but a malformed snapshot is listed under its file name, and its
    // version is given as 0 although the text says 1.
    EXPECT_EQ(find("nomods").diagnostic, "Snapshot structure is malformed.");
    EXPECT_EQ(find("nomods").schema_version, 0u);
    EXPECT_EQ(find("text").diagnostic, "Snapshot is malformed.");
    EXPECT_EQ(find("bytes").diagnostic, "Snapshot cannot be read.");
    EXPECT_EQ(find("folder").diagnostic, "Snapshot cannot be read.");
}

TEST(KenshiSnapshots, TheSizeLimitIsInclusive) {
    SnapshotFixture f;
    std::string document = R"({"schemaVersion":2})";
    // JSON allows trailing spaces, so 19 bytes of document plus kSnapshotLimit - 19 spaces still
    // parse. Reaching SNAPSHOT_VERSION proves that the size check let the file through.
    write_file(f.store / (std::string(kId) + ".json"), document + std::string(kSnapshotLimit - document.size(), ' '));
    auto at_limit = load_kenshi_snapshot(f.store, std::string(kId));
    ASSERT_FALSE(at_limit);
    EXPECT_EQ(at_limit.error().code, "SNAPSHOT_VERSION");

    write_file(f.store / (std::string(kId) + ".json"),
               document + std::string(kSnapshotLimit - document.size() + 1, ' '));
    auto above = load_kenshi_snapshot(f.store, std::string(kId));
    ASSERT_FALSE(above);
    EXPECT_EQ(above.error().code, "SNAPSHOT_SIZE");
    EXPECT_EQ(above.error().message, "Snapshot exceeds the safe read limit.");
    // The list path applies the same limit, but puts the message in the summary's diagnostic
    // instead of returning an error.
    EXPECT_EQ(read_snapshot_summary(f.store / (std::string(kId) + ".json")).diagnostic,
              "Snapshot exceeds the safe read limit.");
}

TEST(KenshiSnapshots, LoadFailuresNameTheirCause) {
    struct Case {
        std::string content;  // empty: no file
        std::string code;
        std::string message;
    };
    // The rows follow the order of the checks: the file exists, its text can be read, it parses,
    // its version is supported, its structure fits. A version in quotes is unsupported, not
    // malformed.
    const Case cases[] = {
        {"", "SNAPSHOT_NOT_FOUND", "Snapshot was not found."},
        {"\xff", "SNAPSHOT_READ", "Snapshot cannot be read."},
        {"{", "SNAPSHOT_FORMAT", "Snapshot is malformed."},
        {R"({"schemaVersion":"1"})", "SNAPSHOT_VERSION",
         "Snapshot uses an unsupported schema and was preserved unchanged."},
        {R"({"schemaVersion":1,"id":"y"})", "SNAPSHOT_FORMAT", "Snapshot is malformed."},
    };
    for (const auto& c : cases) {
        SnapshotFixture f;
        if (!c.content.empty()) write_file(f.store / (std::string(kId) + ".json"), c.content);
        auto loaded = load_kenshi_snapshot(f.store, std::string(kId));
        ASSERT_FALSE(loaded) << c.content;
        EXPECT_EQ(loaded.error().code, c.code) << c.content;
        EXPECT_EQ(loaded.error().message, c.message) << c.content;
    }
    SnapshotFixture f;
    // SNAPSHOT_ID instead of SNAPSHOT_NOT_FOUND shows that the text is refused as an id and not
    // looked up as a file name.
    auto bad_id = load_kenshi_snapshot(f.store, "../abc");
    ASSERT_FALSE(bad_id);
    EXPECT_EQ(bad_id.error().code, "SNAPSHOT_ID");
    EXPECT_EQ(bad_id.error().message, "Snapshot identifier is invalid.");
}

TEST(KenshiSnapshots, AnExtraTopLevelKeyIsMalformed) {
    SnapshotFixture f;
    f.store_snapshot(std::string(kId) + ".json", std::string(kId), "2026-01-01T00:00:00.000Z");
    auto text = read_file_text(f.store / (std::string(kId) + ".json"));
    // Cuts the final newline and brace, two characters, and closes the object again after the
    // added key. This relies on write_pretty ending without a newline; the key is then the only
    // difference from a valid snapshot.
    write_file(f.store / (std::string(kId) + ".json"), text.substr(0, text.size() - 2) + ",\n  \"extra\": 1\n}");
    EXPECT_EQ(list_kenshi_snapshots(f.store)->front().diagnostic, "Snapshot structure is malformed.");
    auto loaded = load_kenshi_snapshot(f.store, std::string(kId));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, "SNAPSHOT_FORMAT");
}

TEST(Snapshots, StatusWireStrings) {
    const std::pair<SnapshotStatus, std::string_view> cases[] = {
        {SnapshotStatus::kAvailable, "available"},
        {SnapshotStatus::kUnsupported, "unsupported"},
        {SnapshotStatus::kMalformed, "malformed"},
    };
    // Checked in both directions, so a renamed or swapped wire string fails whether it is written
    // or read.
    for (const auto& [status, wire] : cases) {
        EXPECT_EQ(json::wire_name(status), wire);
        EXPECT_EQ(json::from_wire_name<SnapshotStatus>(wire), status) << wire;
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
