#pragma once
// Kenshi snapshots: frozen inspections of an installation, one JSON file <id>.json each in the
// snapshots folder. Files are written once through a temporary file and never changed, moved or
// deleted afterwards; a file that cannot be understood is reported, never repaired.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "kenshi/discovery/kenshi_records_json.h"  // KenshiSnapshot and its JSON form
#include "json/codec.h"

namespace tallowbox {

enum class SnapshotStatus { kAvailable, kUnsupported, kMalformed };
constexpr std::array<std::string_view, 3> json_wire_names(json::Is<SnapshotStatus>) {
    return {"available", "unsupported", "malformed"};
}

}  // namespace tallowbox

namespace tallowbox::kenshi {

// Snapshots above this many bytes are neither written nor read.
inline constexpr std::uint64_t kSnapshotLimit = 8'388'608;

struct SnapshotSummary {
    std::string id;
    std::uint32_t schema_version = 0;
    SnapshotStatus status = SnapshotStatus::kMalformed;
    std::optional<std::string> captured_at;
    std::optional<std::string> installation_path;
    std::optional<std::uint64_t> mod_count;
    std::optional<std::uint64_t> enabled_mod_count;
    std::optional<std::uint64_t> warning_count;
    std::optional<std::string> diagnostic;
    bool operator==(const SnapshotSummary&) const = default;
};

constexpr auto json_record(json::Is<SnapshotSummary>) {
    using json::field;
    using R = SnapshotSummary;
    return json::record<R>("SnapshotSummary", json::UnknownKeys::Ignore, field("id", &R::id),
                           field("schemaVersion", &R::schema_version), field("status", &R::status),
                           field("capturedAt", &R::captured_at), field("installationPath", &R::installation_path),
                           field("modCount", &R::mod_count), field("enabledModCount", &R::enabled_mod_count),
                           field("warningCount", &R::warning_count), field("diagnostic", &R::diagnostic));
}

// Inspects a valid installation (recorded as a manual selection) and stores it under a new id.
Result<KenshiSnapshot> capture_kenshi_snapshot(const std::filesystem::path& snapshots_dir, const std::string& path);

// Newest first by capture time; files without one last. One bad file never fails the list.
Result<std::vector<SnapshotSummary>> list_kenshi_snapshots(const std::filesystem::path& snapshots_dir);

Result<KenshiSnapshot> load_kenshi_snapshot(const std::filesystem::path& snapshots_dir, const std::string& id);

// Never fails: what cannot be read or understood is summarised as malformed or unsupported.
SnapshotSummary read_snapshot_summary(const std::filesystem::path& file);

// Whether a folder entry's name has the extension "json" in any ASCII case.
bool is_snapshot_file(const std::filesystem::path& entry);

}  // namespace tallowbox::kenshi
