/*
 * Finds a BepInEx package and hands it to the copy into a workspace. Candidate folders are built
 * from the environment, the working folder and the executable's place, and the first with a
 * Preloader wins; the package source is called only when none has one. Either way the chosen
 * folder is checked again before the copy starts, so a bad package fails with the workspace
 * untouched.
 */
#include "valheim/bepinex/bepinex_runtime.h"

#include <unistd.h>

#include "core/files/fs_error.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "platform/services.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/bepinex/runtime_into_profile.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// Nearest folder first, so a package close by wins over one higher up: /opt/app adds /opt/app,
// /opt and /. The root is its own parent and a relative path ends in an empty one; without both
// checks the loop would not end.
void add_with_ancestors(std::vector<fs::path>& bases, fs::path folder) {
    while (true) {
        bases.push_back(folder);
        auto parent = folder.parent_path();
        if (parent == folder || parent.empty()) return;
        folder = parent;
    }
}

// Linux keeps the running program's path in this link. When it cannot be read, the search goes on
// without these folders.
std::optional<fs::path> executable_folder() {
    std::error_code error;
    auto executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return executable.parent_path();
}

// A value that is not UTF-8 counts as unset, so such a TALLOWBOX_ROOT leads to the wider search.
std::optional<std::string> unicode_variable(std::string_view name) {
    auto value = platform::env().get(std::string(name));
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

// The canonical path of a folder that holds a BepInEx runtime. Taken as a path, not as text: a
// folder whose name is no UTF-8 (a data folder below such a home) would not be found again from
// its display text.
Result<fs::path> runtime_source_folder(const fs::path& path) {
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

}  // namespace

std::vector<fs::path> local_bepinex_candidates() {
    std::vector<fs::path> bases;
    auto root = unicode_variable("TALLOWBOX_ROOT");
    // A set root replaces the other places even when it holds no package.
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
        // Fails for a folder that does not exist, which is usual here, so the search moves on. It
        // also resolves the "../../.." of the development base.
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
    return runtime_source_folder(fs::path{std::string(folder)});
}

Result<void> install_bepinex_runtime(const fs::path& workspace, const BepinexPackageSource& cached_package) {
    // Comes before any search, so a workspace already holding its Preloader costs no lookup or
    // download.
    if (has_preloader(workspace)) return {};

    fs::path package;
    // Its failure is only logged: the player is never sent looking for a developer's folder.
    if (auto local = find_local_bepinex_package(local_bepinex_candidates())) {
        package = *local;
    } else {
        auto cached = cached_package();
        if (!cached) return std::move(cached).error();
        package = *cached;
    }

    // Only the check counts here: the copy takes `package` as it was found, not the canonical
    // path.
    if (auto source = runtime_source_folder(package); !source) return std::move(source).error();
    return copy_runtime_into_profile(package, workspace);
}

Result<void> install_bepinex_runtime(const fs::path& workspace, const fs::path& cache_dir,
                                     const BepinexRuntimeRelease& fallback) {
    // Capturing by reference is enough, as the source is called before this call returns.
    return install_bepinex_runtime(workspace, [&] { return fetch_bepinex_package(cache_dir, fallback); });
}

}  // namespace tallowbox::valheim
