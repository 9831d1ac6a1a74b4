#pragma once
// The two runtime components of a Kenshi installation: the base game and RE_Kenshi, which is
// active only while Plugins_x64.cfg holds the line "Plugin=RE_Kenshi".

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/inspection_records.h"

namespace tallowbox {

// SHA-256 of RE_Kenshi.dll as shipped with RE_Kenshi 0.3.5, the one release whose library we can
// recognise without a log.
extern const std::string_view kReKenshi035DllSha256;

struct LogSourceRow {
    std::string_view id;
    std::string_view display_name;
    std::string_view file;  // relative to the installation folder
    std::string_view format;
};

// [base-kenshi, re-kenshi]. Never fails: unreadable files count as absent.
std::vector<RuntimeComponent> inspect_kenshi_runtime_components(
    const std::filesystem::path& folder, ValidationState validation, const std::optional<std::string>& version,
    std::string_view expected_dll_sha256 = kReKenshi035DllSha256);

bool re_kenshi_plugin_enabled(const std::filesystem::path& folder);

// From the first versioned line of RE_Kenshi's logs, else from the digest of RE_Kenshi.dll.
std::optional<VersionSignal> detect_re_kenshi_version(const std::filesystem::path& folder,
                                                      std::string_view expected_dll_sha256);

// The version word of one log line after "RE_Kenshi ", or none.
std::optional<std::string> re_kenshi_version_in_line(std::string_view line);

// A log source for each row whose file exists, in row order.
std::vector<RuntimeLogSource> collect_log_sources(std::span<const LogSourceRow> rows,
                                                  const std::filesystem::path& folder);

}  // namespace tallowbox
