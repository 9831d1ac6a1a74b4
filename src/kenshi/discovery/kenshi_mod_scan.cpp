/*
 * Walks one mods root and turns each mod folder into records, one per module found in or below it.
 * A single listing of the mod folder feeds the module search, the RE_Kenshi.json lookup and the
 * DLL check; only its sub-folders are listed separately. What the folder declares gathers in one
 * FolderFindings, and the JSON has to be read first, since the DLL check compares against the
 * extensions it declared. Each module's record then gets a copy of those findings. Trouble inside
 * a mod folder ends as a diagnostic or is skipped, while a root that cannot be listed is an error.
 */
#include "kenshi/discovery/kenshi_mod_scan.h"

#include <algorithm>
#include <utility>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/private_names.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "discovery/folder_probe.h"
#include "discovery/inspection_text.h"
#include "json/parse.h"
#include "kenshi/mods/mods_folder_guard.h"

namespace tallowbox {
namespace fs = std::filesystem;
namespace {

std::string lossy_name(const fs::path& path) { return utf8_lossy(path.filename().native()); }

// `extension` comes without its dot and in lower case, since only the file's side is lowered:
// "Foo.MOD" has the extension ".MOD", 4 characters against 3 + 1, and "MOD" lowered equals "mod".
// The length test must stay first: on a name without an extension substr(1) would throw.
bool has_extension_ignoring_case(const fs::path& path, std::string_view extension) {
    std::string found = path.extension().native();  // ".mod"
    return found.size() == extension.size() + 1 && to_lower_ascii(std::string_view(found).substr(1)) == extension;
}

std::string plural_s(std::size_t count) { return count == 1 ? "" : "s"; }

// What one mod folder declares; every module of the folder gets a copy.
struct FolderFindings {
    std::vector<std::string> runtime_requirements;
    std::vector<NativeExtension> native_extensions;
    std::vector<Diagnostic> diagnostics;
};

// An entry's type as the listing gave it, with a stat only for links (and for file systems whose
// listing does not tell the type).
struct TypedEntry {
    fs::path path;
    bool plain;          // its own metadata is readable and it is neither a folder nor a link
    fs::file_type type;  // links followed; not_found when that fails
};

TypedEntry listed_entry(const fs::directory_entry& entry) {
    std::error_code error;
    const bool link = entry.is_symlink(error);
    if (error || link) {
        // Follows the link, so a linked folder is typed as a folder and a linked module as a
        // regular file. A dangling link sets `error` and becomes not_found, which makes it
        // neither.
        auto type = fs::status(entry.path(), error).type();
        return {entry.path(), false, error ? fs::file_type::not_found : type};
    }
    if (entry.is_directory(error)) return {entry.path(), false, fs::file_type::directory};
    if (entry.is_regular_file(error)) return {entry.path(), true, fs::file_type::regular};
    // Neither folder nor regular file. A pipe or socket whose metadata is readable ends as plain
    // with an unknown type, so it cannot pass for a module, a folder or a DLL.
    return {entry.path(), !error, error ? fs::file_type::not_found : fs::file_type::unknown};
}

// One listing of a folder, or nothing when it cannot be listed.
std::optional<std::vector<TypedEntry>> list_typed(const fs::path& folder) {
    auto entries = list_folder_entries(folder);
    if (!entries) return std::nullopt;
    std::vector<TypedEntry> typed;
    typed.reserve(entries->size());
    for (const auto& entry : *entries) typed.push_back(listed_entry(entry));
    return typed;
}

bool is_module(const TypedEntry& entry) {
    return entry.type == fs::file_type::regular && has_extension_ignoring_case(entry.path, "mod");
}

// The modules among `entries` (a listing of a folder `depth` levels below the mod folder) and in
// their sub-folders down to the limit, unsorted.
void append_mod_files(const std::vector<TypedEntry>& entries, std::size_t depth, std::size_t depth_limit,
                      std::vector<fs::path>& found) {
    for (const auto& entry : entries) {
        if (is_module(entry)) {
            // Depth 0 is the mod folder itself: with a limit of 1 its direct sub-folders are
            // searched and theirs are not. Links to folders are followed, so the limit is also
            // what ends the walk when a link leads back to a parent.
            found.push_back(entry.path);
        } else if (depth < depth_limit && entry.type == fs::file_type::directory) {
            if (auto inner = list_typed(entry.path)) append_mod_files(*inner, depth + 1, depth_limit, found);
        }
    }
}

std::vector<fs::path> sorted_mod_files(const std::vector<TypedEntry>& entries, std::size_t depth_limit) {
    std::vector<fs::path> found;
    append_mod_files(entries, 0, depth_limit, found);
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<fs::path> find_re_kenshi_json(const std::vector<TypedEntry>& entries) {
    for (const auto& entry : entries) {
        // A link is never plain, so a linked RE_Kenshi.json is passed over, although linked
        // modules and DLLs count.
        if (!entry.plain) continue;
        std::string name = lossy_name(entry.path);
        // 14 is the length of "re_kenshi.json", so other lengths are dismissed without lowering
        // the name. Where a file system keeps names apart that differ only in case, the first one
        // in `entries` is taken.
        if (name.size() == 14 && to_lower_ascii(name) == "re_kenshi.json") return entry.path;
    }
    return std::nullopt;
}

void append_declared_extensions(const json::Value& document, std::string_view key, std::string_view phase,
                                std::vector<NativeExtension>& out) {
    // A missing key, a value that is no array and an element that is no string are passed over
    // without a diagnostic: "Plugins": ["a.dll", 3] adds one extension.
    const json::Value* member = json::find_member(document, key);
    if (!member || !member->is_array()) return;
    for (const auto& element : member->array()) {
        if (element.is_string()) out.push_back({std::string(phase), element.string()});
    }
}

void read_re_kenshi_json(const fs::path& file, FolderFindings& findings) {
    // Recorded before the file is read: its presence alone makes the mod need RE_Kenshi, so the
    // requirement stands even when the text is unreadable or malformed and the function returns
    // early.
    findings.runtime_requirements.push_back("re-kenshi");
    auto text = read_text_limited(file);
    if (!text) {
        findings.diagnostics.push_back(
            {"RE_KENSHI_CONFIG_UNREADABLE", DiagnosticSeverity::kWarning,
             "This mod declares RE_Kenshi metadata, but the configuration could not be read."});
        return;
    }
    auto document = json::parse(*text);
    if (!document) {
        findings.diagnostics.push_back({"RE_KENSHI_CONFIG_MALFORMED", DiagnosticSeverity::kWarning,
                                        "This mod's RE_Kenshi.json file is malformed."});
        return;
    }
    // Valid JSON that is not an object, such as [], declares no extensions but still gets the
    // RE_KENSHI_REQUIRED note below.
    if (document->is_object()) {
        append_declared_extensions(*document, "PreloadPlugins", "preload", findings.native_extensions);
        append_declared_extensions(*document, "Plugins", "plugin", findings.native_extensions);
    }
    findings.diagnostics.push_back(
        {"RE_KENSHI_REQUIRED", DiagnosticSeverity::kInfo, "This mod includes RE_Kenshi runtime metadata."});
    // Counts both lists together, repeats included: two preload entries and one plug-in give "3
    // declared native extensions". With none, no note is added.
    if (std::size_t count = findings.native_extensions.size()) {
        findings.diagnostics.push_back({"NATIVE_CODE", DiagnosticSeverity::kInfo,
                                        "RE_Kenshi will load " + std::to_string(count) + " declared native extension" +
                                            plural_s(count) + " for this mod."});
    }
}

// Looks only at the mod folder's own entries, not at DLLs in sub-folders, and compares bare file
// names without case: a declared "plugins/a.dll" covers "A.DLL" here. When no RE_Kenshi.json was
// found or read, nothing is declared and each DLL counts.
void check_undeclared_native_code(const std::vector<TypedEntry>& entries, FolderFindings& findings) {
    auto declared = declared_native_file_names(findings.native_extensions);
    std::size_t undeclared = 0;
    for (const auto& entry : entries) {
        if (entry.type != fs::file_type::regular || !has_extension_ignoring_case(entry.path, "dll")) continue;
        if (!declared.contains(to_lower_ascii(lossy_name(entry.path)))) ++undeclared;
    }
    if (undeclared == 0) return;
    findings.diagnostics.push_back({"UNDECLARED_NATIVE_CODE", DiagnosticSeverity::kWarning,
                                    "This mod folder includes " + std::to_string(undeclared) + " native DLL" +
                                        plural_s(undeclared) + " not declared in RE_Kenshi.json."});
}

std::string_view source_wire_text(ModSource source) {
    return source == ModSource::kSteamWorkshop ? "steam-workshop" : "native";
}

// Module "a.mod" of the folder "Foo" gets the id "native:Foo:a.mod". `location` is the mod folder,
// even for a module that lies in a sub-folder. Enabling the mod is left to
// resolve_kenshi_load_order.
InstalledMod module_record(const fs::path& module, const std::string& folder_name, const std::string& location,
                           ModSource source, const FolderFindings& findings) {
    InstalledMod mod;
    mod.module_filename = module.has_filename() ? lossy_name(module) : "unknown.mod";
    mod.display_name = module.has_stem() ? utf8_lossy(module.stem().native()) : folder_name;
    mod.id = std::string(source_wire_text(source)) + ":" + folder_name + ":" + mod.module_filename;
    mod.location = location;
    mod.source = source;
    mod.runtime_requirements = findings.runtime_requirements;
    mod.native_extensions = findings.native_extensions;
    mod.diagnostics = findings.diagnostics;
    return mod;
}

}  // namespace

std::vector<fs::path> collect_mod_files(const fs::path& folder, std::size_t depth_limit) {
    auto entries = list_typed(folder);
    if (!entries) return {};
    return sorted_mod_files(*entries, depth_limit);
}

std::set<std::string> declared_native_file_names(const std::vector<NativeExtension>& extensions) {
    std::set<std::string> names;
    for (const auto& extension : extensions) {
        std::string_view path = extension.path;
        std::string_view name;
        // Goes backwards from the last component, past empty ones and ".": for "plugins\a.dll/."
        // it first cuts off ".", then finds "a.dll" and stops.
        while (!path.empty()) {
            std::size_t cut = path.find_last_of("/\\");
            std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
            path = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
            if (last.empty() || last == ".") continue;
            name = last;
            break;
        }
        // A path of separators only leaves `name` empty, and ".." names a folder, so neither adds
        // an entry. Paths that end in the same file name collapse into one.
        if (!name.empty() && name != "..") names.insert(to_lower_ascii(name));
    }
    return names;
}

Result<void> scan_kenshi_mod_root(const fs::path& root, ModSource source, std::size_t depth_limit,
                                  std::vector<InstalledMod>& mods, std::vector<Diagnostic>& warnings) {
    std::error_code error;
    (void)fs::status(root, error);
    // An error while examining the root, not only its absence, ends the scan here with nothing
    // added. Listing errors further down are the ones reported.
    if (error) return Ok{};
    // A replace renames its folders only while nothing lists them, so each mod is seen once, whole.
    const auto reading = kenshi::read_mods_folder(root);
    auto entries = list_folder_entries(root);
    if (!entries) {
        if (classify_fs_error(entries.error()) == FsErrorKind::kPermissionDenied) {
            return command_error("PERMISSION_FAILURE", "Tallowbox cannot read a Kenshi mod directory.");
        }
        return command_error("FILE_UNREADABLE", "A Kenshi mod directory is unreadable.");
    }
    // `reading` stays in scope through this loop, as the mod folders are listed and their files
    // read here, after the root's own listing.
    for (const auto& entry : *entries) {
        if (is_private_name(entry.path().filename().native())) continue;  // a replace's copies, our temporaries
        const auto listed = listed_entry(entry);
        // Loose files in the root are not mods. A link to a folder has the type of its target and
        // is scanned like a folder.
        if (listed.type != fs::file_type::directory) continue;
        const fs::path& mod_folder = listed.path;
        std::string folder_name = lossy_name(mod_folder);
        // Listed once; the modules, the RE_Kenshi file and the native code are all found in it.
        const auto folder_entries = list_typed(mod_folder).value_or(std::vector<TypedEntry>{});
        auto modules = sorted_mod_files(folder_entries, depth_limit);

        FolderFindings findings;
        if (auto json = find_re_kenshi_json(folder_entries)) read_re_kenshi_json(*json, findings);
        check_undeclared_native_code(folder_entries, findings);

        // A mod folder that could not be listed arrives here as an empty one and gets the same
        // warning. Findings of a folder without modules are dropped, as there is no record to
        // carry them.
        if (modules.empty()) {
            warnings.push_back({"MOD_MODULE_MISSING", DiagnosticSeverity::kWarning,
                                "Mod folder '" + folder_name + "' contains no .mod module."});
            continue;
        }
        std::string location = display_path(mod_folder);
        for (const auto& module : modules) {
            mods.push_back(module_record(module, folder_name, location, source, findings));
        }
    }
    return Ok{};
}

}  // namespace tallowbox
