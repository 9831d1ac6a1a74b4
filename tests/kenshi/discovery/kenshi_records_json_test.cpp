/*
 * Checks that snapshot and inspection records survive being written as JSON and read back, and
 * which deviations the reader refuses. One builder supplies a filled snapshot; the cases write it,
 * in some places alter the text or the parsed value, and read it again. The altered texts depend
 * on the exact compact output, so changing a key's spelling or the spacing means changing the
 * search strings here too.
 */
#include <gtest/gtest.h>

#include "kenshi/discovery/kenshi_records_json.h"

namespace tallowbox {
namespace {

// The values are chosen for what a round trip could lose: optional fields both set and empty,
// lists with and without items, and text that needs escaping.
KenshiSnapshot sample_snapshot() {
    KenshiSnapshot s;
    s.schema_version = 1;
    s.id = "4f0c9a0e-1b7e-4e0a-9d4c-2f3b1c0d5e6f";
    s.game_id = "kenshi";
    s.captured_at = "2026-12-14T05:00:00.000Z";
    auto& i = s.installation;
    i.id = "kenshi-1d204febd820c4de";
    i.game_id = "kenshi";
    i.path = "/games/kenshi";
    i.source = InstallationSource::kGog;
    i.discovery_method = "gog-registry";
    // JSON requires escapes for the quote, the backslash, the tab and the control byte 01 in this
    // message, while é and the slash may stand as they are.
    i.validation = {ValidationState::kIncomplete,
                    {"kenshi_x64.exe", "data"},
                    {"mods"},
                    {{"INSTALLATION_INCOMPLETE", DiagnosticSeverity::kWarning, "Quote \" back\\ tab\t \x01 é /"}}};
    i.version = "1.0.64";
    i.version_signals = {{"game-version", "1.0.64", "currentVersion.txt"}};
    i.executables = {"/games/kenshi/kenshi_x64.exe"};
    i.verified_at = "2026-12-14T05:00:00.123Z";
    // The second position is the largest unsigned 64-bit value. It fits neither a signed 64-bit
    // integer nor a double exactly, so a reader passing through either would change it. That entry
    // also pairs an empty raw text with no module name, two states that must stay distinct.
    s.load_order = {"/games/kenshi/data/mods.cfg",
                    LoadOrderStatus::kMalformed,
                    {{0, "Foo.mod", "Foo.mod", LoadOrderEntryState::kResolved, std::nullopt},
                     {18446744073709551615ull, "", std::nullopt, LoadOrderEntryState::kMalformed,
                      "A blank load-order entry was preserved."}},
                    {}};
    InstalledMod mod;
    mod.id = "steam-workshop:123:Foo.mod";
    mod.display_name = "Foo";
    mod.location = "/lib/workshop/content/233860/123";
    mod.module_filename = "Foo.mod";
    mod.source = ModSource::kSteamWorkshop;
    mod.enabled = true;
    mod.load_order_position = 0;
    mod.runtime_requirements = {"re-kenshi"};
    mod.native_extensions = {{"preload", "a.dll"}};
    mod.diagnostics = {
        {"NATIVE_CODE", DiagnosticSeverity::kInfo, "RE_Kenshi will load 1 declared native extension for this mod."}};
    // The default-constructed second mod carries the unset fields through the same round trip.
    s.mods = {mod, InstalledMod{}};
    RuntimeComponent re;
    re.id = "re-kenshi";
    re.display_name = "RE_Kenshi";
    re.kind = RuntimeKind::kFramework;
    re.health = RuntimeHealth::kNotDetected;
    re.dependencies = {"base-kenshi"};
    re.log_sources = {{"re-kenshi-log", "RE_Kenshi log", "/games/kenshi/RE_Kenshi_log.txt", "re-kenshi-text"}};
    s.runtime_components = {re};
    s.warnings = {{"RUNTIME_INCOMPLETE", DiagnosticSeverity::kError, "m"}};
    return s;
}

// The record type cannot be deduced from the text, so callers name it. On failure the reader's own
// message is printed, which tells which field was refused.
template <class T>
T read_back(std::string_view text) {
    auto result = json::read_text<T>(text);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    return std::move(result).value();
}

TEST(KenshiRecordsJson, PrettyAndCompactFormsReadBackEqual) {
    auto snapshot = sample_snapshot();
    // A field lost in writing or reading would come back at its default and differ wherever the
    // sample sets something else.
    EXPECT_EQ(read_back<KenshiSnapshot>(json::write_pretty(snapshot)), snapshot);
    EXPECT_EQ(read_back<KenshiSnapshot>(json::write_compact(snapshot)), snapshot);
    // The members are filled by position, so this order has to follow the struct's declaration.
    KenshiInstallationInspection inspection{snapshot.installation, snapshot.mods, snapshot.load_order,
                                            snapshot.runtime_components, snapshot.warnings};
    EXPECT_EQ(read_back<KenshiInstallationInspection>(json::write_compact(inspection)), inspection);
}

TEST(KenshiRecordsJson, AnEmptyInspectionWritesEveryKey) {
    KenshiInstallationInspection empty;
    std::string compact = json::write_compact(empty);
    // Unset optionals are written as null and empty lists as [], so no key disappears when there
    // is nothing to say.
    EXPECT_NE(compact.find(R"("version":null,"buildId":null)"), std::string::npos);
    EXPECT_NE(compact.find(R"("mods":[],)"), std::string::npos);
    EXPECT_NE(json::write_pretty(empty).find("\n  \"mods\": [],\n"), std::string::npos);
}

TEST(KenshiRecordsJson, SnapshotRefusesUnknownTopLevelKeysOnly) {
    std::string text = json::write_compact(sample_snapshot());
    auto parsed = json::parse(text);
    ASSERT_TRUE(parsed.ok());
    // The unaltered value reads cleanly, so the refusal below can only come from the added key.
    EXPECT_TRUE(json::read_value<KenshiSnapshot>(*parsed).ok());

    auto with_extra = *parsed;
    with_extra.object().push_back({"zzz", json::Value(1)});
    auto refused = json::read_value<KenshiSnapshot>(with_extra);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("unknown field `zzz`"), std::string::npos) << refused.error().message;

    std::string inner = text;
    // The count must equal the length of the text replaced, 18 characters here and 17 in the edits
    // below. Extra keys inside a nested record are tolerated, even with a structured value.
    inner.replace(inner.find(R"("kind":"framework")"), 18, R"("kind":"framework","extra":{"a":[1]})");
    EXPECT_TRUE(json::read_text<KenshiSnapshot>(inner).ok());

    std::string bad_diagnostic = text;
    // Severity names are matched exactly, so uppercase is refused. The search lands on the mod's
    // diagnostic, as the installation's earlier one is a warning.
    bad_diagnostic.replace(bad_diagnostic.find(R"("severity":"info")"), 17, R"("severity":"INFO")");
    EXPECT_FALSE(json::read_text<KenshiSnapshot>(bad_diagnostic).ok());

    std::string too_new = text;
    // 4294967296 is two to the power 32, one more than an unsigned 32-bit integer can hold; it is
    // refused rather than wrapped to 0.
    too_new.replace(too_new.find(R"("schemaVersion":1)"), 17, R"("schemaVersion":4294967296)");
    EXPECT_FALSE(json::read_text<KenshiSnapshot>(too_new).ok());
}

}  // namespace
}  // namespace tallowbox
