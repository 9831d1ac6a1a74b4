#include "valheim/catalog/catalog_layout.h"

#include <algorithm>

#include "core/display_path.h"
#include "core/files/copy_tree.h"
#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/private_names.h"
#include "core/files/replace_folder.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "valheim/bepinex/bepinex_runtime.h"
#include "valheim/packs/config_tree.h"
#include "valheim/profiles/profile_change.h"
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

// Only ever where nobody sees it until it takes its place whole: a new workspace, or what a change
// of the workspace stages.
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

// Each plugin folder the package brings takes its place whole (`whole`, by its path relative to the
// workspace); a loose DLL's folder keeps the other files the profile has there.
Result<std::vector<std::string>> install_package_plugins(const fs::path& source, const fs::path& plugins_dir,
                                                         std::vector<fs::path>& whole) {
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
            whole.push_back(fs::path("BepInEx") / "plugins" / entry.name);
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
// never through a link out of the package's configuration folder or the profile's (`live`, which
// `target` takes the place of file by file).
Result<void> copy_package_configs(const fs::path& config_dir, const fs::path& target, const fs::path& live) {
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
    if (auto link = link_out_of_any(live, *files)) {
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

// What the package puts into a workspace, and what of it takes its place whole (by paths relative
// to the workspace).
struct StagedPackage {
    PackageInstallOutcome outcome;
    std::vector<fs::path> whole;
};

// The package's parts put into `into`, which nobody else sees yet and which takes their places in
// `workspace` (the same folder, for a new workspace).
Result<StagedPackage> add_extracted_package(const fs::path& extracted, const fs::path& into,
                                            const fs::path& workspace) {
    auto root = find_package_root(extracted);
    if (!root) return std::move(root).error();
    if (package_has_bepinex_core(*root)) {
        if (has_bepinex_core(workspace)) return StagedPackage{{true, "runtime", {}}, {}};
        if (auto installed = install_bepinex_package(*root, into); !installed) return std::move(installed).error();
        // The core is the package's alone; its patchers go in beside the player's.
        return StagedPackage{{false, "runtime", {}}, {fs::path("BepInEx") / "core"}};
    }
    auto source = find_package_plugin_source(*root);
    if (!source) return std::move(source).error();
    auto plugins_dir = into / "BepInEx" / "plugins";
    if (auto made = create_folders(plugins_dir); !made) {
        return layout_write_failed(kPluginsFolderUncreatable, made.error(), plugins_dir);
    }
    StagedPackage staged;
    auto folders = install_package_plugins(*source, plugins_dir, staged.whole);
    if (!folders) return std::move(folders).error();
    if (auto config_dir = find_package_config_dir(*root)) {
        const fs::path config = fs::path("BepInEx") / "config";
        if (auto copied = copy_package_configs(*config_dir, into / config, workspace / config); !copied) {
            return std::move(copied).error();
        }
    }
    if (folders->empty()) {
        return command_error("CATALOG_LAYOUT", "That package did not contain any Valheim plugins to install.");
    }
    staged.outcome = PackageInstallOutcome{false, "plugins", std::move(folders).value()};
    return staged;
}

}  // namespace

Result<PackageInstallOutcome> install_extracted_package(const fs::path& extracted, const fs::path& workspace) {
    StagedPackage staged;
    auto stage = [&](const fs::path& into, const fs::path& live) -> Result<void> {
        auto added = add_extracted_package(extracted, into, live);
        if (!added) return std::move(added).error();
        staged = std::move(added).value();
        return {};
    };
    auto replace_failed = [&](const std::error_code& cause) {
        return layout_write_failed(kReplaceFailed, cause, workspace);
    };
    // A new workspace is built apart and takes its name whole; an existing one changes only by what
    // the package brings. Either way a kill, a full disk or any failure leaves the profile as it was
    // or holding the whole package, and a runtime that looks ready has every part.
    auto installed = stands_at(workspace)
                         ? change_profile(
                               workspace, [&](const fs::path& into, ReadFiles&) { return stage(into, workspace); },
                               [&](const fs::path& relative) {
                                   return std::ranges::find(staged.whole, relative) != staged.whole.end();
                               },
                               replace_failed)
                         : replace_folder_whole(
                               workspace,
                               [&](const fs::path& fresh) -> Result<void> {
                                   if (auto made = create_folders(fresh); !made) return replace_failed(made.error());
                                   return stage(fresh, fresh);
                               },
                               replace_failed);
    if (!installed) return std::move(installed).error();
    return std::move(staged.outcome);
}

}  // namespace tallowbox::valheim
