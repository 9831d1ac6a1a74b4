#include "valheim/catalog/catalog_layout.h"

#include <algorithm>

#include "core/display_path.h"
#include "core/files/copy_tree.h"
#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/mirror_tree.h"
#include "core/files/private_names.h"
#include "core/files/replace_folder.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/packs/config_tree.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && to_lower_ascii(a) == to_lower_ascii(b);
}

bool is_any_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view n) { return same_ignoring_ascii_case(name, n); });
}

// The part after the last "." of a name that has text before that ".".
std::optional<std::string_view> extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

bool is_dll_name(std::string_view name) {
    auto extension = extension_of(name);
    return extension && same_ignoring_ascii_case(*extension, "dll");
}

// Package authors spell BepInEx, plugins and config in any case and Windows does not mind; find
// the child in whatever case the package uses, preferring the exact spelling.
fs::path child_in_any_case(const fs::path& folder, std::string_view name) {
    auto exact = folder / name;
    if (status_readable(exact)) return exact;
    if (auto entries = list_folder(folder)) {
        for (const auto& entry : *entries) {
            if (same_ignoring_ascii_case(entry.name, name)) return entry.path;
        }
    }
    return exact;
}

fs::path package_path(const fs::path& root, std::initializer_list<std::string_view> steps) {
    fs::path path = root;
    for (auto step : steps) path = child_in_any_case(path, step);
    return path;
}

bool package_has_bepinex_core(const fs::path& root) {
    return is_plain_file(package_path(root, {"BepInEx", "core", "BepInEx.Preloader.dll"}));
}

CommandError not_a_package_file(const fs::path& entry) {
    return command_error("CATALOG_LAYOUT", "Tallowbox cannot copy package files: " + display_path(entry) +
                                               " is a named pipe, socket or device, not a file.");
}

constexpr ErrorText kReplaceFailed{"PROFILE_WRITE", "Tallowbox cannot replace plugin files in this profile."};

// A write into the workspace being built that failed, a full disk named by the folder the player
// knows `written` by (the profiles folder, while the new workspace is built beside the old).
CommandError layout_write_failed(const ErrorText& failed, const std::error_code& cause, const fs::path& written) {
    return write_failed(failed, cause, before_private_names(written));
}

// Only ever inside the new workspace, which nobody sees until it takes the profile's place whole
// (and reaches the disk first): the folder it shares with the old workspace there goes, the old
// one's files staying with it, and the package's copy takes the name.
Result<void> replace_profile_plugin_folder(const fs::path& source, const fs::path& target) {
    if (!status_readable(source)) return {};
    if (auto removed = remove_tree(target); !removed)
        return layout_write_failed(kReplaceFailed, removed.error(), target);
    return copy_package_tree(source, target);
}

Result<void> install_bepinex_package(const fs::path& root, const fs::path& workspace) {
    auto package_bepinex = child_in_any_case(root, "BepInEx");
    auto bepinex = workspace / "BepInEx";
    auto patchers = child_in_any_case(package_bepinex, "patchers");
    if (is_folder(patchers)) {
        if (auto replaced = replace_profile_plugin_folder(patchers, bepinex / "patchers"); !replaced) return replaced;
    } else if (auto made = create_folders(bepinex / "patchers"); !made) {
        return layout_write_failed(kPatchersFolderUncreatable, made.error(), bepinex);
    }
    if (auto replaced = replace_profile_plugin_folder(child_in_any_case(package_bepinex, "core"), bepinex / "core");
        !replaced) {
        return replaced;
    }
    if (!has_bepinex_core(workspace)) {
        return command_error("CATALOG_LAYOUT", "The BepInEx package is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    return {};
}

// The folder a loose DLL gets: its name without the extension.
std::string plugin_folder_for_dll(const fs::path& file) {
    auto stem = file.stem().native();
    return is_valid_utf8(stem) && !stem.empty() ? stem : "plugin";
}

Result<std::vector<std::string>> install_package_plugins(const fs::path& source, const fs::path& plugins_dir) {
    auto entries = list_folder(source);
    if (!entries) return command_error("CATALOG_LAYOUT", "Cannot read plugins from the package.");
    std::vector<std::string> installed;
    for (const auto& entry : *entries) {
        if (is_any_of(entry.name, {"config", "bepinex"})) continue;
        if (is_folder(entry.path)) {
            if (auto replaced = replace_profile_plugin_folder(entry.path, plugins_dir / entry.name); !replaced) {
                return std::move(replaced).error();
            }
            installed.push_back(entry.name);
        } else if (is_dll_name(entry.name)) {
            auto folder = plugin_folder_for_dll(entry.path);
            if (auto made = create_folders(plugins_dir / folder); !made) {
                return layout_write_failed(
                    {"PROFILE_WRITE", "Tallowbox cannot create a plugin folder in this profile."}, made.error(),
                    plugins_dir);
            }
            auto copied = copy_file_into_staged_folder(entry.path, plugins_dir / folder / entry.path.filename());
            if (!copied && copied.error() == not_a_regular_file()) return not_a_package_file(entry.path);
            if (!copied) {
                return layout_write_failed({"PROFILE_WRITE", "Tallowbox cannot copy a plugin into this profile."},
                                           copied.error(), plugins_dir);
            }
            installed.push_back(folder);
        }
    }
    std::sort(installed.begin(), installed.end());
    installed.erase(std::unique(installed.begin(), installed.end()), installed.end());
    return installed;
}

// Every configuration file of the package at any depth, into the folder of the same relative path,
// never through a link out of either configuration folder.
Result<void> copy_package_configs(const fs::path& config_dir, const fs::path& target) {
    if (auto made = create_folders(target); !made)
        return layout_write_failed(kConfigFolderUncreatable, made.error(), target);
    auto files = list_config_tree(config_dir);
    if (!files) {
        if (files.error().kind == ConfigTreeFailure::Kind::kList) {
            return command_error("CATALOG_LAYOUT", "Cannot read configuration files from the package.");
        }
        return command_error("CATALOG_LAYOUT",
                             "The package holds a symbolic link out of its configuration folder: " +
                                 utf8_lossy(files.error().entry.lexically_relative(config_dir).generic_string()) + ".");
    }
    if (auto link = link_out_of_any(target, *files)) {
        return config_link_out("PROFILE_WRITE", "The profile's configuration folder", *link);
    }
    if (auto made = make_config_folders(target, *files); !made) {
        return layout_write_failed(kConfigFolderUncreatable, made.error(), target);
    }
    for (const auto& file : *files) {
        if (auto copied = copy_file_into_staged_folder(config_dir / file, target / file); !copied) {
            return layout_write_failed(
                {"PROFILE_WRITE", "Tallowbox cannot copy a configuration file into this profile."}, copied.error(),
                target);
        }
    }
    return {};
}

}  // namespace

Result<void> copy_package_tree(const fs::path& source, const fs::path& destination) {
    auto copied = copy_tree(source, destination);
    if (copied) return {};
    const auto& cause = copied.error().error;
    switch (copied.error().step) {
        case TreeCopyStep::kCreateFolder:
            return layout_write_failed({"PROFILE_WRITE", "Tallowbox cannot create folders in this profile."}, cause,
                                       destination);
        case TreeCopyStep::kCopyFile:
            return layout_write_failed({"PROFILE_WRITE", "Tallowbox cannot copy a package file into this profile."},
                                       cause, destination);
        case TreeCopyStep::kNotRegularFile: return not_a_package_file(copied.error().entry);
        case TreeCopyStep::kList:
        case TreeCopyStep::kRevisit:
        case TreeCopyStep::kLinkOutside: break;
    }
    return command_error("CATALOG_LAYOUT", "Tallowbox cannot copy package files.");
}

Result<fs::path> find_package_root(const fs::path& extracted) {
    auto entries = list_folder(extracted);
    if (!entries) return command_error("CATALOG_ARCHIVE", "Cannot read the extracted package.");
    if (entries->size() == 1) {
        const auto& only = entries->front();
        if (is_folder(only.path) && !is_any_of(only.name, {"config", "bepinex", "plugins"})) return only.path;
    }
    return extracted;
}

Result<fs::path> find_package_plugin_source(const fs::path& root) {
    if (auto nested = package_path(root, {"BepInEx", "plugins"}); is_folder(nested)) return nested;
    if (auto plain = child_in_any_case(root, "plugins"); is_folder(plain)) return plain;
    auto entries = list_folder(root);
    if (!entries) return command_error("CATALOG_LAYOUT", "Cannot inspect the extracted package layout.");
    for (const auto& entry : *entries) {
        if (is_any_of(entry.name, {"config", "plugins", "bepinex"})) continue;
        if (is_folder(entry.path) || is_dll_name(entry.name)) return root;
    }
    return command_error("CATALOG_LAYOUT",
                         "Valheim plugin packages must include DLLs under plugins/, BepInEx/plugins/, or a simple mod "
                         "folder.");
}

std::optional<fs::path> find_package_config_dir(const fs::path& root) {
    if (auto nested = package_path(root, {"BepInEx", "config"}); is_folder(nested)) return nested;
    if (auto plain = child_in_any_case(root, "config"); is_folder(plain)) return plain;
    return std::nullopt;
}

namespace {

// The package's parts put into a workspace nobody else sees yet, in place.
Result<PackageInstallOutcome> add_extracted_package(const fs::path& extracted, const fs::path& workspace) {
    auto root = find_package_root(extracted);
    if (!root) return std::move(root).error();
    if (package_has_bepinex_core(*root)) {
        if (has_bepinex_core(workspace)) return PackageInstallOutcome{true, "runtime", {}};
        if (auto installed = install_bepinex_package(*root, workspace); !installed) return std::move(installed).error();
        return PackageInstallOutcome{false, "runtime", {}};
    }
    auto source = find_package_plugin_source(*root);
    if (!source) return std::move(source).error();
    auto plugins_dir = workspace / "BepInEx" / "plugins";
    if (auto made = create_folders(plugins_dir); !made) {
        return layout_write_failed(kPluginsFolderUncreatable, made.error(), plugins_dir);
    }
    auto folders = install_package_plugins(*source, plugins_dir);
    if (!folders) return std::move(folders).error();
    if (auto config_dir = find_package_config_dir(*root)) {
        if (auto copied = copy_package_configs(*config_dir, workspace / "BepInEx" / "config"); !copied) {
            return std::move(copied).error();
        }
    }
    if (folders->empty()) {
        return command_error("CATALOG_LAYOUT", "That package did not contain any Valheim plugins to install.");
    }
    return PackageInstallOutcome{false, "plugins", std::move(folders).value()};
}

// The workspace as it is, to build the new one on: its files shared, not copied, since every step
// of an install replaces a file rather than writing into it.
Result<void> start_from_workspace(const fs::path& workspace, const fs::path& fresh) {
    std::error_code look;
    const bool had_workspace = fs::symlink_status(workspace, look).type() != fs::file_type::not_found;
    auto started = had_workspace ? mirror_tree(workspace, fresh) : create_folders(fresh);
    if (!started) return layout_write_failed(kReplaceFailed, started.error(), workspace);
    return {};
}

}  // namespace

Result<PackageInstallOutcome> install_extracted_package(const fs::path& extracted, const fs::path& workspace) {
    // The new workspace is built beside the old one and takes its place whole, so after a kill, a
    // full disk or any failure the profile is as it was or holds the whole package, and a runtime
    // that looks ready has every part.
    PackageInstallOutcome outcome;
    auto replaced = replace_folder_whole(
        workspace,
        [&](const fs::path& fresh) -> Result<void> {
            if (auto started = start_from_workspace(workspace, fresh); !started) return started;
            auto added = add_extracted_package(extracted, fresh);
            if (!added) return std::move(added).error();
            outcome = std::move(added).value();
            return {};
        },
        [&](const std::error_code& cause) { return layout_write_failed(kReplaceFailed, cause, workspace); });
    if (!replaced) return std::move(replaced).error();
    return outcome;
}

}  // namespace tallowbox::valheim
