/*
 * Turns the .dll files below a plugin root into InstalledMod records, and log files that exist on
 * disk into RuntimeLogSource records. A .dll directly in the root becomes a record at once, while
 * a direct subfolder goes through a depth-limited search whose sorted result becomes that
 * subfolder's records. Only a failure to list the root itself ends the scan with an error. Records
 * and warnings are appended to vectors the caller owns, so several roots can share them.
 */
#include "valheim/discovery/valheim_plugins.h"

#include <algorithm>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "discovery/folder_probe.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

constexpr int kPluginFolderDepth = 2;  // folders below a plugin folder that are still searched

std::string_view source_word(ModSource source) {
    return source == ModSource::kSteamWorkshop ? "steam-workshop" : "native";
}

std::string name_text(const fs::path& path) { return utf8_lossy(path.filename().native()); }

// An extension such as .DLL counts too. A file named just ".dll" does not, because std::filesystem
// sees no extension in it.
bool is_plugin_file(const fs::path& path) { return to_lower_ascii(utf8_lossy(path.extension().native())) == ".dll"; }

InstalledMod plugin_record(const fs::path& file, const fs::path& location, ModSource source) {
    std::string file_name = name_text(file);
    InstalledMod mod;
    // For Better/lib/A.dll under a native root this gives "native:Better:A.dll"; the lib level
    // shows only in the plugin path of native_extensions. A file directly in the root has the
    // root's own name in the middle.
    mod.id = std::string(source_word(source)) + ":" + name_text(location) + ":" + file_name;
    mod.display_name = utf8_lossy(file.stem().native());
    mod.location = display_path(location);
    mod.module_filename = file_name;
    mod.source = source;
    mod.enabled = false;
    mod.runtime_requirements = {"bepinex"};
    mod.native_extensions = {{"plugin", display_path(file)}};
    mod.diagnostics = {
        {"NATIVE_CODE", DiagnosticSeverity::kWarning, "This plugin is a native assembly. Tallowbox does not load it."}};
    return mod;
}

// Plugin files in the folder and up to two levels below it; unreadable folders are passed over.
std::vector<fs::path> find_plugin_files(const fs::path& plugin_folder) {
    std::vector<fs::path> found;
    std::vector<std::pair<fs::path, int>> stack{{plugin_folder, 0}};
    while (!stack.empty()) {
        // The element is moved out before pop_back destroys it.
        auto [folder, depth] = std::move(stack.back());
        stack.pop_back();
        auto entries = list_folder_entries(folder);
        if (!entries) continue;
        for (auto& entry : *entries) {
            const fs::path& path = entry.path();
            if (is_plain_file(path)) {
                if (is_plugin_file(path)) found.push_back(path);
            } else if (is_folder(path) && depth < kPluginFolderDepth) {
                // The start folder has depth 0, so its children are pushed as 1 and theirs as 2; a
                // folder at depth 2 pushes nothing more.
                stack.emplace_back(path, depth + 1);
            }
        }
    }
    // Component by component, by code values: upper case before lower case.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

Result<void> scan_valheim_plugins(const fs::path& root, ModSource source, std::vector<InstalledMod>& mods,
                                  std::vector<Diagnostic>& warnings) {
    std::error_code error;
    auto status = fs::status(root, error);
    // A status that cannot be read counts as a missing root and succeeds; the errors below are for
    // a root that is there but cannot be listed.
    if (error || status.type() == fs::file_type::not_found) return Ok{};
    auto entries = list_folder_entries(root);
    if (!entries) {
        if (classify_fs_error(entries.error()) == FsErrorKind::kPermissionDenied) {
            return command_error("PERMISSION_FAILURE", "Tallowbox cannot read a Valheim plugin directory.");
        }
        return command_error("FILE_UNREADABLE", "A Valheim plugin directory is unreadable.");
    }
    for (auto& entry : *entries) {
        const fs::path& path = entry.path();
        if (is_plain_file(path)) {
            if (is_plugin_file(path)) mods.push_back(plugin_record(path, root, source));
        } else if (is_folder(path)) {
            auto files = find_plugin_files(path);
            // Also true when the subfolder could not be listed or its plugins lie too deep, since
            // the search reports neither.
            if (files.empty()) {
                warnings.push_back({"MOD_MODULE_MISSING", DiagnosticSeverity::kWarning,
                                    "Plugin folder '" + name_text(path) + "' contains no .dll plugin."});
            }
            for (auto& file : files) mods.push_back(plugin_record(file, path, source));
        }
    }
    return Ok{};
}

std::vector<RuntimeLogSource> collect_valheim_log_sources(const fs::path& base, std::span<const LogSourceEntry> table) {
    std::vector<RuntimeLogSource> sources;
    for (auto& entry : table) {
        fs::path file = base / entry.relative_path;
        if (!is_plain_file(file)) continue;
        sources.push_back(
            {std::string(entry.id), std::string(entry.display_name), display_path(file), std::string(entry.format)});
    }
    return sources;
}

}  // namespace tallowbox
