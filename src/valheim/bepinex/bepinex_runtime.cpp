#include "valheim/bepinex/bepinex_runtime.h"

#include <array>
#include <unistd.h>

#include "core/display_path.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/replace_folder.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "platform/services.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/packs/pack_tree.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

void add_with_ancestors(std::vector<fs::path>& bases, fs::path folder) {
    while (true) {
        bases.push_back(folder);
        auto parent = folder.parent_path();
        if (parent == folder || parent.empty()) return;
        folder = parent;
    }
}

std::optional<fs::path> executable_folder() {
    std::error_code error;
    auto executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return executable.parent_path();
}

std::optional<std::string> unicode_variable(std::string_view name) {
    auto value = platform::env().get(std::string(name));
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

// The three codes of a cache failure that a missing local package may explain.
constexpr std::array<std::string_view, 3> kComposedCodes{"RUNTIME_VERIFY", "RUNTIME_DOWNLOAD",
                                                         "RUNTIME_PACKAGE_MISSING"};

CommandError compose_with_local_failure(CommandError cache_failure, const CommandError& local_failure) {
    for (auto code : kComposedCodes) {
        if (cache_failure.code == code) {
            return command_error(code,
                                 cache_failure.message + " Local package lookup also failed: " + local_failure.message);
        }
    }
    return cache_failure;
}

// Replaces a runtime folder of the workspace by a filtered copy of the package's, swapped in only
// once whole.
Result<void> replace_runtime_folder(const fs::path& source, const fs::path& target) {
    static constexpr ErrorText kReplaceFailed{"PACK_WRITE", "Tallowbox cannot replace copied pack files."};
    return replace_folder_whole(
        target, [&](const fs::path& fresh) { return valheim::copy_pack_tree(source, fresh); }, kReplaceFailed);
}

}  // namespace

std::vector<fs::path> local_bepinex_candidates() {
    std::vector<fs::path> bases;
    auto root = unicode_variable("TALLOWBOX_ROOT");
    if (root && !is_blank(*root)) {
        bases.emplace_back(std::string(trim_white_space(*root)));
    } else {
        std::error_code error;
        auto working = fs::current_path(error);
        if (!error) add_with_ancestors(bases, working);
        if (auto executable = executable_folder()) add_with_ancestors(bases, *executable);
        if (auto project = unicode_variable(kDevProjectDirVariable)) bases.push_back(fs::path(*project) / "../../..");
    }
    std::vector<fs::path> candidates;
    candidates.reserve(bases.size());
    for (const auto& base : bases) {
        candidates.push_back(base / "runtime-packages" / "bepinex" / std::string(kBepinexVersion));
    }
    return candidates;
}

Result<fs::path> find_local_bepinex_package(const std::vector<fs::path>& candidates) {
    for (const auto& candidate : candidates) {
        std::error_code error;
        auto canonical = fs::canonical(candidate, error);
        if (error) continue;
        if (has_preloader(canonical)) return canonical;
    }
    return command_error("RUNTIME_PACKAGE_MISSING",
                         "Tallowbox cannot find the local BepInEx " + std::string(kBepinexVersion) +
                             " package under runtime-packages/bepinex. Set TALLOWBOX_ROOT to the Tallowbox repo "
                             "root, or keep that folder next to the app for alpha builds.");
}

Result<fs::path> resolve_bepinex_pack_source(std::string_view folder) {
    if (is_blank(folder))
        return command_error("INVALID_PACK", "Choose a folder that contains a BepInEx runtime and plugins.");
    const fs::path path{std::string(folder)};
    auto canonical = canonical_path(path);
    if (!canonical) {
        switch (classify_fs_error(canonical.error())) {
            case FsErrorKind::kNotFound:
                return command_error("PACK_NOT_FOUND", "The selected pack folder no longer exists.");
            case FsErrorKind::kPermissionDenied:
                return command_error("PERMISSION_FAILURE", "Tallowbox cannot read the selected pack folder.");
            case FsErrorKind::kOther: break;
        }
        return command_error("FILE_UNREADABLE", "The selected pack folder could not be read.");
    }
    if (!has_preloader(*canonical)) {
        return command_error("INVALID_PACK", "The folder is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    return std::move(canonical).value();
}

Result<void> install_bepinex_runtime(const fs::path& workspace, const fs::path& cache_dir,
                                     const BepinexRuntimeRelease& fallback) {
    if (has_preloader(workspace)) return {};

    fs::path package;
    auto local = find_local_bepinex_package(local_bepinex_candidates());
    if (local) {
        package = *local;
    } else {
        auto cached = fetch_bepinex_package(cache_dir, fallback);
        if (!cached) return compose_with_local_failure(std::move(cached).error(), local.error());
        package = *cached;
    }

    if (auto source = resolve_bepinex_pack_source(display_path(package)); !source) return std::move(source).error();
    const fs::path runtime_root = workspace / "BepInEx";
    // The core folder's preloader is what marks a workspace ready, so core comes last and whole:
    // an install cut short before it (a full disk, a kill) leaves the workspace without it, and
    // the next preparation installs again.
    std::error_code error;
    if (fs::is_directory(package / "BepInEx" / "patchers", error)) {
        if (auto patchers = replace_runtime_folder(package / "BepInEx" / "patchers", runtime_root / "patchers");
            !patchers) {
            return patchers;
        }
    } else if (!create_folders(runtime_root / "patchers")) {
        return command_error(kPatchersFolderUncreatable);
    }
    if (auto core = replace_runtime_folder(package / "BepInEx" / "core", runtime_root / "core"); !core) return core;
    if (!has_preloader(workspace)) {
        return command_error("RUNTIME_PACKAGE_MISSING",
                             "The BepInEx package is missing BepInEx/core/BepInEx.Preloader.dll.");
    }
    return {};
}

}  // namespace tallowbox::valheim
