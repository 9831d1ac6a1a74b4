/*
 * Lists the files of a configuration folder at any depth and keeps reads and writes from following
 * a symbolic link out of it. Listing recurses through folders and through links that stay inside,
 * and fails at the first link that leaves. For folders about to be written, the link checks look
 * at the parent folders of given relative paths, and make_config_folders then creates them. The
 * checks have to come before the creation, which does not look for links itself.
 */
#include "valheim/packs/config_tree.h"

#include <algorithm>
#include <set>

#include "core/files/file_steps.h"
#include "core/files/folder_id.h"
#include "core/text/utf8.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

// Whether `inner` is `outer` or lies below it; both canonical.
bool is_within(const fs::path& outer, const fs::path& inner) {
    // Compares whole path components, not characters: /a/bc is not within /a/b, though its text
    // starts the same way.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// A symbolic link that leads outside `root` (canonical). One that leads nowhere is judged by where
// it points.
bool leads_outside(const fs::path& link, const fs::path& root) {
    std::error_code error;
    auto leads_to = fs::canonical(link, error);
    if (error) {
        auto target = fs::read_symlink(link, error);
        if (error) return true;
        // A relative target counts from the link's own folder; an absolute one replaces that
        // folder in the join. What still cannot be resolved is treated as leading outside.
        leads_to = fs::weakly_canonical(link.parent_path() / target, error);
        if (error) return true;
    }
    return !is_within(root, leads_to);
}

// Checks each folder on the way to the file, not the file's own entry, and answers with the path
// relative to root. For "a/b/c.cfg" it looks at "a", then "a/b"; if b is the link out, the answer
// is "a/b".
std::optional<fs::path> first_link_out(const fs::path& root, const fs::path& canonical_root, const fs::path& relative) {
    fs::path step = root;
    fs::path named;
    for (const auto& part : relative.parent_path()) {
        step /= part;
        named /= part;
        std::error_code error;
        auto status = fs::symlink_status(step, error);
        if (status.type() == fs::file_type::not_found) return std::nullopt;  // nothing further is there
        if (fs::is_symlink(status) && leads_outside(step, canonical_root)) return named;
    }
    return std::nullopt;
}

struct TreeWalk {
    fs::path root;               // canonical
    std::set<FolderId> entered;  // every folder walked so far
    std::vector<fs::path> files;
};

// Goes depth first and stops at the first failure. Paths in the result are built from the names
// walked, so a file reached through a link keeps the link's name in its path.
std::optional<ConfigTreeFailure> walk_folder(TreeWalk& walk, const fs::path& folder, const fs::path& relative) {
    auto entries = list_folder_entries(folder);
    if (!entries) return ConfigTreeFailure{ConfigTreeFailure::Kind::kList, folder};
    for (const auto& entry : *entries) {
        // The listing's type where it gives one; a link is looked through once it stays inside.
        std::error_code error;
        // This looks through a link, so a link to a folder counts as a folder and is walked like
        // one.
        const bool folder_entry = entry.is_directory(error);
        if (entry.is_symlink(error) && leads_outside(entry.path(), walk.root)) {
            return ConfigTreeFailure{ConfigTreeFailure::Kind::kLinkOutside, entry.path(), folder_entry};
        }
        auto name = relative / entry.path().filename();
        if (!folder_entry) {
            if (entry.is_regular_file(error)) walk.files.push_back(std::move(name));
            continue;
        }
        auto id = folder_id(entry.path());
        // A folder already entered is skipped, which ends loops such as a link to a parent folder
        // and lists its files once, under the path that reached it first. A folder without an
        // identity is skipped too.
        if (!id || !walk.entered.insert(*id).second) continue;
        if (auto failed = walk_folder(walk, entry.path(), name)) return failed;
    }
    return std::nullopt;
}

}  // namespace

Result<std::vector<fs::path>, ConfigTreeFailure> list_config_tree(const fs::path& folder) {
    TreeWalk walk;
    std::error_code error;
    walk.root = fs::canonical(folder, error);
    auto id = folder_id(folder);
    if (error || !id) return fail(ConfigTreeFailure{ConfigTreeFailure::Kind::kList, folder});
    // The top folder counts as entered from the start, so a link back to it is not walked again.
    walk.entered.insert(*id);
    if (auto failed = walk_folder(walk, folder, {})) return fail(std::move(*failed));
    return std::move(walk.files);
}

std::optional<fs::path> link_out_of(const fs::path& root, const fs::path& relative) {
    if (!relative.has_parent_path()) return std::nullopt;
    std::error_code error;
    auto canonical_root = fs::canonical(root, error);
    if (error) return std::nullopt;  // nothing is there yet, so no link either
    return first_link_out(root, canonical_root, relative);
}

std::optional<fs::path> link_out_of_any(const fs::path& root, const std::vector<fs::path>& files) {
    std::error_code error;
    auto canonical_root = fs::canonical(root, error);
    if (error) return std::nullopt;
    std::set<fs::path> seen;
    for (const auto& file : files) {
        // Files that share a folder need one check: "a/x.cfg" and "a/y.cfg" both depend on "a"
        // alone. Files directly in the root have no folder to check.
        if (!file.has_parent_path() || !seen.insert(file.parent_path()).second) continue;
        if (auto link = first_link_out(root, canonical_root, file)) return link;
    }
    return std::nullopt;
}

// Makes each distinct parent folder once and stops at the first error; folders made before it
// stay.
Result<void, std::error_code> make_config_folders(const fs::path& root, const std::vector<fs::path>& files) {
    std::set<fs::path> made;
    for (const auto& file : files) {
        if (!file.has_parent_path() || !made.insert(file.parent_path()).second) continue;
        if (auto created = create_folders(root / file.parent_path()); !created) return created;
    }
    return {};
}

CommandError config_link_out(std::string_view code, std::string_view folder, const fs::path& link) {
    return command_error(code, std::string(folder) + " holds a symbolic link out of it: " +
                                   utf8_lossy(link.generic_string()) + ". Remove the link, then try again.");
}

}  // namespace tallowbox::valheim
