/*
 * Builds the runtime records of an installation from what lies in its folder. The base game's
 * record rests on the validation state and version handed in; RE_Kenshi's rests on its expected
 * files and the plug-in list, which together choose between healthy, disabled, incomplete and not
 * detected. The version search is separate from that choice and tries the logs before the DLL's
 * digest. Both records get their log sources from tables through the same function, and the
 * RE_Kenshi table also drives the version search.
 */
#include "kenshi/discovery/kenshi_runtime.h"

#include <array>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/hashing.h"
#include "core/text/lines.h"
#include "core/text/unicode.h"
#include "discovery/folder_probe.h"
#include "discovery/inspection_text.h"

namespace tallowbox {
namespace fs = std::filesystem;

// Not yet confirmed against a released RE_Kenshi 0.3.5 package; until it is, no library matches.
const std::string_view kReKenshi035DllSha256 = "0000000000000000000000000000000000000000000000000000000000000000";

namespace {

constexpr std::array<LogSourceRow, 2> kKenshiLogs = {{
    {"kenshi-log", "Kenshi log", "kenshi.log", "kenshi-text"},
    {"kenshi-info-log", "Kenshi info log", "kenshi_info.log", "kenshi-text"},
}};

// Row order matters: detect_re_kenshi_version asks the logs in this order and stops at the first
// version it finds.
constexpr std::array<LogSourceRow, 2> kReKenshiLogs = {{
    {"re-kenshi-log", "RE_Kenshi log", "RE_Kenshi_log.txt", "re-kenshi-text"},
    {"re-kenshi-alt-log", "RE_Kenshi log", "RE_Kenshi.log", "re-kenshi-text"},
}};

// One thing a complete RE_Kenshi needs. `folder` picks the probe, so a plain file named
// "RE_Kenshi" does not pass for the directory.
struct ReKenshiItem {
    std::string_view path;
    bool folder;
    std::string_view name_when_missing;
};

constexpr std::array<ReKenshiItem, 4> kReKenshiItems = {{
    {"RE_Kenshi.dll", false, "RE_Kenshi.dll"},
    {"KenshiLib.dll", false, "KenshiLib.dll"},
    {"CompressToolsLib.dll", false, "CompressToolsLib.dll"},
    {"RE_Kenshi", true, "RE_Kenshi directory"},
}};

constexpr std::size_t kVersionLinesPerLog = 20;
// In bytes, measured after the word is trimmed: 32 are accepted, 33 are refused.
constexpr std::size_t kMaxVersionLength = 32;

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Relies on valid UTF-8 and on being given a lead byte: 0xE2 starts a sequence of three bytes, and
// a value below 0xC0 counts as a single one.
std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The first white-space separated word of `text` (valid UTF-8), or empty.
std::string_view first_word(std::string_view text) {
    std::string_view rest = trim_white_space(text);
    std::size_t end = 0;
    // Steps by whole characters so that is_blank sees a multi-byte white-space character in full;
    // byte by byte it would get only fragments.
    while (end < rest.size()) {
        std::size_t length = utf8_sequence_length(static_cast<unsigned char>(rest[end]));
        if (is_blank(rest.substr(end, length))) break;
        end += length;
    }
    return rest.substr(0, end);
}

RuntimeComponent base_kenshi(const fs::path& folder, ValidationState validation,
                             const std::optional<std::string>& version) {
    RuntimeComponent component;
    component.id = "base-kenshi";
    component.display_name = "Kenshi";
    component.kind = RuntimeKind::kBaseGame;
    // Only kValid counts as detected. Other states give kIncomplete below, so the base game is not
    // reported as kNotDetected.
    component.detected = validation == ValidationState::kValid;
    component.version = version;
    if (version) component.version_signals.push_back({"game-version", *version, "currentVersion.txt"});
    component.location = display_path(folder);
    component.health = component.detected ? RuntimeHealth::kHealthy : RuntimeHealth::kIncomplete;
    component.log_sources = collect_log_sources(kKenshiLogs, folder);
    return component;
}

}  // namespace

// "Loaded RE_Kenshi v0.3.5, ok" gives the word "v0.3.5,", which loses its "v" and then its comma
// and returns "0.3.5". The marker is case-sensitive and ends in a space, so "RE_Kenshi_log" does
// not match.
std::optional<std::string> re_kenshi_version_in_line(std::string_view line) {
    static constexpr std::string_view kMarker = "RE_Kenshi ";
    std::size_t at = line.find(kMarker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view word = first_word(line.substr(at + kMarker.size()));
    while (word.starts_with('v')) word.remove_prefix(1);
    // A hyphen is trimmed at the ends but allowed inside by the check below: "0.3.5-" becomes
    // "0.3.5", while "0.3.5-beta" stays whole.
    auto kept = [](char c) { return is_ascii_alnum(c) || c == '.'; };
    while (!word.empty() && !kept(word.front())) word.remove_prefix(1);
    while (!word.empty() && !kept(word.back())) word.remove_suffix(1);
    if (word.empty() || word.size() > kMaxVersionLength) return std::nullopt;
    for (char c : word) {
        // One other character refuses the whole word: "0.3/5" gives no version rather than a part
        // of one.
        if (!is_ascii_alnum(c) && c != '.' && c != '-') return std::nullopt;
    }
    return std::string(word);
}

bool re_kenshi_plugin_enabled(const fs::path& folder) {
    auto text = read_text_limited(folder / "Plugins_x64.cfg");
    if (!text) return false;
    for (std::string_view line : split_text_lines(*text)) {
        // The whole trimmed line must match, so "#Plugin=RE_Kenshi" leaves the plug-in disabled.
        if (equals_ignoring_ascii_case(trim_white_space(line), "Plugin=RE_Kenshi")) return true;
    }
    return false;
}

std::optional<VersionSignal> detect_re_kenshi_version(const fs::path& folder, std::string_view expected_dll_sha256) {
    for (const auto& log : kReKenshiLogs) {
        auto text = read_text_limited(folder / log.file);
        // An unreadable log, like one without a version in its first lines, passes the search on
        // to the next row.
        if (!text) continue;
        auto lines = split_text_lines(*text);
        if (lines.size() > kVersionLinesPerLog) lines.resize(kVersionLinesPerLog);
        for (std::string_view line : lines) {
            if (auto version = re_kenshi_version_in_line(line)) {
                return VersionSignal{"runtime-version", std::move(*version), std::string(log.file)};
            }
        }
    }
    // Reached only when no log gave a version, so the DLL is not hashed otherwise. The version
    // returned is fixed text, so `expected_dll_sha256` has to be the digest of that release.
    if (digest_result_matches(sha256_file_hex(folder / "RE_Kenshi.dll"), expected_dll_sha256)) {
        return VersionSignal{"runtime-binary-hash", "0.3.5", "RE_Kenshi.dll SHA-256"};
    }
    return std::nullopt;
}

std::vector<RuntimeLogSource> collect_log_sources(std::span<const LogSourceRow> rows, const fs::path& folder) {
    std::vector<RuntimeLogSource> sources;
    for (const auto& row : rows) {
        fs::path file = folder / row.file;
        if (!is_plain_file(file)) continue;
        sources.push_back(
            {std::string(row.id), std::string(row.display_name), display_path(file), std::string(row.format)});
    }
    return sources;
}

std::vector<RuntimeComponent> inspect_kenshi_runtime_components(const fs::path& folder, ValidationState validation,
                                                                const std::optional<std::string>& version,
                                                                std::string_view expected_dll_sha256) {
    RuntimeComponent re;
    re.id = "re-kenshi";
    re.display_name = "RE_Kenshi";
    re.kind = RuntimeKind::kFramework;

    std::vector<std::string_view> missing;
    for (const auto& item : kReKenshiItems) {
        fs::path path = folder / item.path;
        bool present = item.folder ? is_folder(path) : is_plain_file(path);
        if (!present) missing.push_back(item.name_when_missing);
    }
    std::size_t present = kReKenshiItems.size() - missing.size();
    bool enabled = re_kenshi_plugin_enabled(folder);
    // The plug-in line alone counts as detection: with none of the files there, the result is
    // kIncomplete and the message lists all four items.
    re.detected = present > 0 || enabled;

    // Nothing missing means `present` is 4, so `detected` is already true here and only the
    // plug-in line decides the health.
    if (missing.empty()) {
        re.health = enabled ? RuntimeHealth::kHealthy : RuntimeHealth::kDisabled;
        if (!enabled) {
            re.diagnostics.push_back(
                {"RUNTIME_DISABLED", DiagnosticSeverity::kInfo,
                 "RE_Kenshi files are present but disabled in Plugins_x64.cfg (not active for this launch)."});
        }
    } else if (re.detected) {
        re.health = RuntimeHealth::kIncomplete;
        std::string message = "RE_Kenshi is incomplete; missing: ";
        // With two items absent the text ends "missing: KenshiLib.dll, RE_Kenshi directory."
        for (std::size_t i = 0; i < missing.size(); ++i) {
            if (i > 0) message += ", ";
            message += missing[i];
        }
        message += ".";
        re.diagnostics.push_back({"RUNTIME_INCOMPLETE", DiagnosticSeverity::kWarning, std::move(message)});
    } else {
        re.health = RuntimeHealth::kNotDetected;
    }

    // Runs even when nothing was detected: a log left behind can still supply a version, while
    // `detected` and `health` stay as set above.
    if (auto signal = detect_re_kenshi_version(folder, expected_dll_sha256)) {
        // Must come before the move on the next line, which empties the signal.
        re.version = signal->value;
        re.version_signals.push_back(std::move(*signal));
    } else if (re.detected) {
        re.diagnostics.push_back({"RUNTIME_VERSION_UNKNOWN", DiagnosticSeverity::kInfo,
                                  "RE_Kenshi is present, but its version could not be identified. Launching "
                                  "once may create a versioned log."});
    }

    if (re.detected) re.location = display_path(folder);
    // Has to equal the id that base_kenshi sets.
    re.dependencies = {"base-kenshi"};
    re.log_sources = collect_log_sources(kReKenshiLogs, folder);

    std::vector<RuntimeComponent> components;
    components.push_back(base_kenshi(folder, validation, version));
    components.push_back(std::move(re));
    return components;
}

}  // namespace tallowbox
