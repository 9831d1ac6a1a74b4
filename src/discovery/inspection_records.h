#pragma once
// The records of an inspected game installation that every game's inspection shares: each game
// adds its own inspection result around them in its folder, the inspection and discovery commands
// answer them, and stored snapshots keep them.
// Paths found on disk are kept as display paths, never as raw operating-system paths.
// Field order is the order in which the JSON writers emit keys and the array form lists values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discovery/inspection_enums.h"

namespace tallowbox {

// A finding attached to a result instead of a failure.
struct Diagnostic {
    std::string code;  // upper snake case, e.g. "LOAD_ORDER_MISSING"
    DiagnosticSeverity severity = DiagnosticSeverity::kInfo;
    std::string message;
    bool operator==(const Diagnostic&) const = default;
};

// One piece of evidence of a game or runtime version.
struct VersionSignal {
    std::string kind;  // "game-version", "store-build", "steam-branch", "runtime-version", ...
    std::string value;
    std::string source;  // file name or short phrase, e.g. "Steam app manifest"
    bool operator==(const VersionSignal&) const = default;
};

struct InstallationValidation {
    ValidationState state = ValidationState::kUnknown;
    std::vector<std::string> markers_found;  // relative marker names, e.g. "data/mods.cfg"
    std::vector<std::string> markers_missing;
    std::vector<Diagnostic> diagnostics;
    bool operator==(const InstallationValidation&) const = default;
};

// One game installation.
struct GameInstallation {
    std::string id;       // game id, "-", 16 lower-case hex digits
    std::string game_id;  // the game's own id
    std::string path;     // display path of the installation folder
    InstallationSource source = InstallationSource::kUnknown;
    std::string discovery_method;  // "manual-selection", "steam-registry", "gog-registry", ...
    InstallationValidation validation;
    std::optional<std::string> version;   // first "game-version" signal
    std::optional<std::string> build_id;  // first "store-build" signal
    std::vector<VersionSignal> version_signals;
    std::vector<std::string> executables;  // display paths
    std::vector<std::string> data_paths;   // display paths
    std::string verified_at;               // RFC 3339 UTC with milliseconds and "Z"
    bool operator==(const GameInstallation&) const = default;
};

// One line of a load-order file.
struct LoadOrderEntry {
    std::uint64_t position = 0;                  // line index from 0
    std::string raw;                             // the line as read
    std::optional<std::string> module_filename;  // the trimmed line; empty for a blank line
    LoadOrderEntryState state = LoadOrderEntryState::kMalformed;
    std::optional<std::string> diagnostic;
    bool operator==(const LoadOrderEntry&) const = default;
};

struct LoadOrderInspection {
    std::string path;  // display path of the load-order file, also when it does not exist
    LoadOrderStatus status = LoadOrderStatus::kMissing;
    std::vector<LoadOrderEntry> entries;
    std::vector<Diagnostic> diagnostics;
    bool operator==(const LoadOrderInspection&) const = default;
};

// One native plug-in a mod declares.
struct NativeExtension {
    std::string phase;  // "preload" or "plugin"
    std::string path;   // as the mod's metadata gives it
    bool operator==(const NativeExtension&) const = default;
};

// One mod found in a mods root.
struct InstalledMod {
    std::string id;
    std::string display_name;
    std::string location;         // display path of the mod's folder
    std::string module_filename;  // the file the game loads
    ModSource source = ModSource::kNative;
    bool enabled = false;
    std::optional<std::uint64_t> load_order_position;
    std::vector<std::string> runtime_requirements;
    std::vector<NativeExtension> native_extensions;
    std::vector<Diagnostic> diagnostics;
    bool operator==(const InstalledMod&) const = default;
};

// A log file of a runtime component.
struct RuntimeLogSource {
    std::string id;  // e.g. "kenshi-log", "re-kenshi-log"
    std::string display_name;
    std::string path;    // display path
    std::string format;  // "kenshi-text", "re-kenshi-text", "bepinex-text", "unity-text"
    bool operator==(const RuntimeLogSource&) const = default;
};

// The base game or a mod runtime as found in the installation.
struct RuntimeComponent {
    std::string id;
    std::string display_name;
    RuntimeKind kind = RuntimeKind::kBaseGame;
    bool detected = false;
    std::optional<std::string> version;
    std::vector<VersionSignal> version_signals;
    std::optional<std::string> location;  // display path of the folder holding the component
    RuntimeHealth health = RuntimeHealth::kUnknown;
    std::vector<std::string> dependencies;  // ids of the components this one needs
    std::vector<RuntimeLogSource> log_sources;
    std::vector<Diagnostic> diagnostics;
    bool operator==(const RuntimeComponent&) const = default;
};

}  // namespace tallowbox
