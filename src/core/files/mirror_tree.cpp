/*
 * Walks the source folder depth first, making each target folder before anything goes into it and
 * handing each entry to the helper for its type. A folder's entry recurses with its path relative
 * to the top, which is what `skip` is asked about. An error from any step returns straight up
 * through the recursion, leaving what was made so far in place.
 */
#include "core/files/mirror_tree.h"

#include <unistd.h>

#include "core/files/file_copy.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"

namespace tallowbox {

namespace fs = std::filesystem;

namespace {

Result<void, std::error_code> mirror_file(const fs::path& source, const fs::path& target) {
    if (auto injected = injected_fs_error(FsStep::kLink, target)) return fail(injected);
    if (::link(source.c_str(), target.c_str()) == 0) return {};
    // Read at once, before another call can overwrite errno. Only an error that means links are
    // unavailable here leads to the copy; one such as a taken target name goes back to the caller.
    auto error = last_error();
    if (!link_unavailable(error)) return fail(error);
    if (auto injected = injected_fs_error(FsStep::kCopy, target)) return fail(injected);
    return copy_file_to_new_name(source, target);
}

Result<void, std::error_code> mirror_link(const fs::path& source, const fs::path& target) {
    if (auto injected = injected_fs_error(FsStep::kLink, target)) return fail(injected);
    std::error_code error;
    // The link's text is copied unresolved, so "../a" stays "../a" and a link that leads nowhere
    // is still mirrored.
    auto leads_to = fs::read_symlink(source, error);
    if (!error) fs::create_symlink(leads_to, target, error);
    if (error) return fail(error);
    return {};
}

Result<void, std::error_code> mirror_folder(const fs::path& source, const fs::path& target, const fs::path& relative,
                                            const MirrorSkip& skip) {
    if (auto made = create_folders(target); !made) return made;
    auto entries = list_folder_entries(source);
    if (!entries) return fail(entries.error());
    for (const auto& entry : *entries) {
        const auto name = entry.path().filename();
        const auto below = relative / name;
        // Asked before the type is looked at, so a skipped folder is never entered. In folder "a",
        // entry "b" is asked about as "a/b".
        if (skip && skip(below)) continue;
        std::error_code error;
        // The entry's own type, not that of what it leads to: a link to a folder must reach
        // mirror_link, or the walk would follow it.
        const auto type = entry.symlink_status(error).type();
        if (error) return fail(error);
        Result<void, std::error_code> mirrored;
        switch (type) {
            case fs::file_type::directory: mirrored = mirror_folder(entry.path(), target / name, below, skip); break;
            case fs::file_type::regular: mirrored = mirror_file(entry.path(), target / name); break;
            case fs::file_type::symlink: mirrored = mirror_link(entry.path(), target / name); break;
            default: break;
        }
        if (!mirrored) return mirrored;
    }
    return {};
}

}  // namespace

Result<void, std::error_code> mirror_tree(const fs::path& source, const fs::path& target, const MirrorSkip& skip) {
    return mirror_folder(source, target, {}, skip);
}

}  // namespace tallowbox
