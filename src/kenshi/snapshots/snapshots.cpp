/*
 * Captures a Kenshi installation into a JSON file and reads such files back, singly or as a list.
 * A capture inspects the folder, builds the record under a fresh id and returns it only once it is
 * stored. Both reading paths go through the same stages: size, bounded read, UTF-8, JSON, schema
 * version, then the typed record. They differ in the outcome, since listing turns a failure at any
 * stage into a summary of that file while loading returns a command error.
 */
#include "kenshi/snapshots/snapshots.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "core/files/atomic_write.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "core/time_text.h"
#include "kenshi/discovery/kenshi_records_json.h"
#include "kenshi/discovery/kenshi_inspection.h"
#include "json/json.h"
#include "kenshi/snapshots/snapshot_id.h"
#include "platform/random.h"
#include "platform/services.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr ErrorText kSnapshotMalformed{"SNAPSHOT_FORMAT", "Snapshot is malformed."};
constexpr ErrorText kSnapshotTooLarge{"SNAPSHOT_SIZE", "Snapshot exceeds the safe read limit."};

// The file's size as its metadata tells it (links followed), or none when that cannot be read.
std::optional<std::uint64_t> metadata_size(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

enum class TextFailure { kTooLarge, kUnreadable };

// Reads under the limit again although callers have checked the metadata size, because the file
// can grow between the two. Invalid UTF-8 counts as unreadable, so the JSON parser is handed only
// valid text.
Result<std::string, TextFailure> read_snapshot_text(const fs::path& file) {
    auto bytes = read_limited(file, kSnapshotLimit);
    if (!bytes) return fail(bytes.error().too_large ? TextFailure::kTooLarge : TextFailure::kUnreadable);
    if (!is_valid_utf8(*bytes)) return fail(TextFailure::kUnreadable);
    return std::move(bytes).value();
}

// Looks at the untyped document, before the typed read, so that a file with another schema is
// reported as unsupported and not as malformed. A missing version or one written as a string fails
// the test too.
bool has_schema_version_1(const json::Value& document) {
    const json::Value* version = json::find_member(document, "schemaVersion");
    return version && version->kind() == json::Value::Kind::Unsigned && version->unsigned_integer() == 1;
}

// A path ending in a separator has no file name and gives "unknown".
std::string file_stem_text(const fs::path& file) {
    if (!file.has_filename()) return "unknown";
    return utf8_lossy(file.stem().native());
}

// The id comes from the file name because the content could not be relied on; the schema version
// stays 0.
SnapshotSummary malformed(const fs::path& file, std::string diagnostic) {
    SnapshotSummary summary;
    summary.id = file_stem_text(file);
    summary.status = SnapshotStatus::kMalformed;
    summary.diagnostic = std::move(diagnostic);
    return summary;
}

// Salvages what it can without knowing the schema: each member is used only if it is present with
// the expected type. The document's own id wins over the file name.
SnapshotSummary unsupported(const fs::path& file, const json::Value& document) {
    SnapshotSummary summary;
    summary.status = SnapshotStatus::kUnsupported;
    const json::Value* id = json::find_member(document, "id");
    summary.id = id && id->is_string() ? id->string() : file_stem_text(file);
    const json::Value* version = json::find_member(document, "schemaVersion");
    // The range test keeps the cast from wrapping: 4294967297 would otherwise be shown as version
    // 1. Such a value leaves the version at 0.
    if (version && version->kind() == json::Value::Kind::Unsigned && version->unsigned_integer() <= UINT32_MAX) {
        summary.schema_version = static_cast<std::uint32_t>(version->unsigned_integer());
    }
    const json::Value* captured = json::find_member(document, "capturedAt");
    if (captured && captured->is_string()) summary.captured_at = captured->string();
    summary.diagnostic = "Unsupported snapshot schema; the original file was preserved.";
    return summary;
}

SnapshotSummary available(const KenshiSnapshot& snapshot) {
    SnapshotSummary summary;
    summary.id = snapshot.id;
    summary.schema_version = 1;
    summary.status = SnapshotStatus::kAvailable;
    summary.captured_at = snapshot.captured_at;
    summary.installation_path = snapshot.installation.path;
    summary.mod_count = snapshot.mods.size();
    // count_if returns a signed difference, hence the cast to the summary's unsigned count.
    summary.enabled_mod_count = static_cast<std::uint64_t>(
        std::ranges::count_if(snapshot.mods, [](const InstalledMod& mod) { return mod.enabled; }));
    summary.warning_count = snapshot.warnings.size();
    return summary;
}

// The folders a store creates on its way to the snapshots folder, removed again (innermost first,
// each only while empty) unless kept: a capture that fails leaves nothing new behind.
class NewFolders {
public:
    // Must run before the folders are created, since it records which are missing. It walks
    // upwards and stops at the first entry that exists: with only /a present, /a/b/c records
    // /a/b/c and then /a/b, the order in which removal has to go.
    explicit NewFolders(const fs::path& folder) {
        std::error_code error;
        for (fs::path at = folder; at.has_relative_path(); at = at.parent_path()) {
            // symlink_status does not follow links, so a dangling link counts as existing and is
            // never recorded for removal. A status that fails for another reason also ends the
            // walk.
            if (fs::symlink_status(at, error).type() != fs::file_type::not_found) break;
            created_.push_back(at);
        }
    }
    ~NewFolders() {
        // fs::remove takes a folder only while it is empty: a snapshot stored meanwhile stays.
        std::error_code ignored;
        for (const auto& folder : created_) fs::remove(folder, ignored);
    }
    NewFolders(const NewFolders&) = delete;
    NewFolders& operator=(const NewFolders&) = delete;
    // With the list emptied, the destructor has nothing to remove.
    void keep() { created_.clear(); }

private:
    std::vector<fs::path> created_;
};

Result<void> store_snapshot(const fs::path& snapshots_dir, const KenshiSnapshot& snapshot) {
    std::string text = json::write_pretty(snapshot);
    // Checked before the disk is touched. Reading applies the same bound, so a text of exactly
    // 8388608 bytes passes both size checks and one byte more is refused here.
    if (text.size() > kSnapshotLimit) return command_error("SNAPSHOT_SIZE", "Snapshot exceeds the storage limit.");
    NewFolders new_folders(snapshots_dir);
    if (auto made = create_folders(snapshots_dir); !made) {
        return write_failed({"SNAPSHOT_WRITE", "Snapshot storage cannot be created."}, made.error(), snapshots_dir);
    }
    auto replaced = atomic_replace_by_step(snapshots_dir / (snapshot.id + ".json"), text);
    if (!replaced) {
        // Indexed by AtomicReplaceStep.
        static constexpr std::array<std::string_view, 3> kStepFailures = {
            "Snapshot storage is unavailable.", "Snapshot could not be written.", "Snapshot could not be committed."};
        return write_failed({"SNAPSHOT_WRITE", kStepFailures[static_cast<std::size_t>(replaced.error().step)]},
                            replaced.error().error, snapshots_dir);
    }
    // Reached only once the file is in place; both earlier error returns let the destructor take
    // the new folders away again.
    new_folders.keep();
    return {};
}

}  // namespace

// The extension is the part from the last dot, so "a.JSON" matches while "a.json.tmp" does not. A
// file named just ".json" has no extension and is passed over.
bool is_snapshot_file(const fs::path& entry) { return to_lower_ascii(entry.extension().native()) == ".json"; }

// The stages run from cheapest to strictest, and the first that fails decides the diagnostic. An
// oversized file is turned away on its metadata, before any of it is read.
SnapshotSummary read_snapshot_summary(const fs::path& file) {
    auto size = metadata_size(file);
    if (!size) return malformed(file, "Snapshot metadata cannot be read.");
    if (*size > kSnapshotLimit) return malformed(file, "Snapshot exceeds the safe read limit.");
    auto text = read_snapshot_text(file);
    if (!text) {
        return malformed(file, text.error() == TextFailure::kTooLarge ? "Snapshot exceeds the safe read limit."
                                                                      : "Snapshot cannot be read.");
    }
    auto document = json::parse(*text);
    if (!document) return malformed(file, "Snapshot is malformed.");
    if (!has_schema_version_1(*document)) return unsupported(file, *document);
    auto snapshot = json::read_value<KenshiSnapshot>(*document);
    if (!snapshot) return malformed(file, "Snapshot structure is malformed.");
    return available(*snapshot);
}

Result<KenshiSnapshot> capture_kenshi_snapshot(const fs::path& snapshots_dir, const std::string& path) {
    if (is_blank(path)) return command_error(kNoKenshiFolderChosen);
    auto inspection = inspect_kenshi_folder(path, InstallationSource::kManual, "manual-selection");
    if (!inspection) return std::move(inspection).error();
    // An inspection can succeed and still describe a folder that is not a valid installation, so
    // its state is tested separately.
    if (inspection->installation.validation.state != ValidationState::kValid) {
        return command_error("INVALID_INSTALLATION",
                             "A snapshot can only be captured from a valid Kenshi installation.");
    }
    // The values are matched to the record's members by position, so their order here must follow
    // the declaration of KenshiSnapshot. The parts of `inspection` are moved out and must not be
    // read afterwards.
    KenshiSnapshot snapshot{1,
                            platform::uuid_v4(),
                            "kenshi",
                            rfc3339_millis_utc(platform::clock().now()),
                            std::move(inspection->installation),
                            std::move(inspection->mods),
                            std::move(inspection->load_order),
                            std::move(inspection->runtime_components),
                            std::move(inspection->warnings)};
    // A snapshot records the folder as the user chose it, whatever store the folder belongs to.
    snapshot.installation.source = InstallationSource::kManual;
    // The snapshot is handed to the caller only after it is stored, so a returned id has had its
    // file written.
    if (auto stored = store_snapshot(snapshots_dir, snapshot); !stored) return std::move(stored).error();
    log::info(log::kSnapshot, "Kenshi snapshot captured");
    return snapshot;
}

Result<std::vector<SnapshotSummary>> list_kenshi_snapshots(const fs::path& snapshots_dir) {
    std::vector<SnapshotSummary> summaries;
    // A folder whose status cannot be read gives an empty list, not an error; failing to list it
    // after that is an error.
    if (!status_readable(snapshots_dir)) return summaries;
    auto entries = list_folder(snapshots_dir);
    if (!entries) return command_error("SNAPSHOT_READ", "Snapshot storage cannot be read.");
    for (const auto& entry : *entries) {
        if (is_snapshot_file(entry.path)) summaries.push_back(read_snapshot_summary(entry.path));
    }
    // Capture times are compared as text, which puts the newest first for timestamps of one UTC
    // format. Entries with a time go before those without; two without compare as equal, and the
    // stable sort leaves them in folder order.
    std::ranges::stable_sort(summaries, [](const SnapshotSummary& a, const SnapshotSummary& b) {
        if (!a.captured_at || !b.captured_at) return a.captured_at.has_value() && !b.captured_at.has_value();
        return *a.captured_at > *b.captured_at;
    });
    return summaries;
}

Result<KenshiSnapshot> load_kenshi_snapshot(const fs::path& snapshots_dir, const std::string& id) {
    // The id becomes part of a path, so it is reduced to hex digits and hyphens first; text with
    // separators or dots cannot lead out of the snapshots folder.
    auto canonical = canonical_snapshot_id(id);
    if (!canonical) return command_error("SNAPSHOT_ID", "Snapshot identifier is invalid.");
    fs::path file = snapshots_dir / (*canonical + ".json");
    auto size = metadata_size(file);
    if (!size) return command_error("SNAPSHOT_NOT_FOUND", "Snapshot was not found.");
    if (*size > kSnapshotLimit) return command_error(kSnapshotTooLarge);
    auto text = read_snapshot_text(file);
    if (!text) {
        if (text.error() == TextFailure::kTooLarge) {
            return command_error(kSnapshotTooLarge);
        }
        return command_error("SNAPSHOT_READ", "Snapshot cannot be read.");
    }
    auto document = json::parse(*text);
    if (!document) return command_error(kSnapshotMalformed);
    // Must come before the typed read, so another schema gets its own error code instead of
    // SNAPSHOT_FORMAT.
    if (!has_schema_version_1(*document)) {
        return command_error("SNAPSHOT_VERSION", "Snapshot uses an unsupported schema and was preserved unchanged.");
    }
    auto snapshot = json::read_value<KenshiSnapshot>(*document);
    if (!snapshot) return command_error(kSnapshotMalformed);
    return std::move(snapshot).value();
}

}  // namespace tallowbox::kenshi
