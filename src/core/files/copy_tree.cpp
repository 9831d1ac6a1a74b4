#include "core/files/copy_tree.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "core/files/file_copy.h"
#include "core/files/file_handle.h"
#include "core/files/fs_error.h"
#include "core/files/tree_copy_walk.h"
#include "core/jobs_in_order.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// Files are copied on this many threads: a large tree is thousands of files, and one thread
// waits on each in turn.
constexpr std::size_t kCopyThreads = 4;

// A file to copy, and what its copy failed with.
struct FileJob {
    fs::path source;
    fs::path target;
    std::error_code error;
};

// A copy's files, copied as the walk finds them. The jobs are a deque: one under way stays where it
// is while the walk adds more, and they outlive the threads copying them.
struct FileCopies {
    std::deque<FileJob> files;
    JobsInOrder copying{kCopyThreads};

    void add(fs::path source, fs::path target) {
        auto& job = files.emplace_back(FileJob{std::move(source), std::move(target), {}});
        copying.add([&job] {
            auto copied = copy_file_into_staged_folder(job.source, job.target);
            if (!copied) job.error = copied.error();
            return copied.ok();
        });
    }
};

// Whether `inner` is `outer` or lies below it; both canonical.
bool lies_within(const fs::path& outer, const fs::path& inner) {
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// A symbolic link that leads outside `confine` (canonical). One that leads nowhere is judged by
// where it points, and fails its copy like any unreadable file when that is inside.
std::optional<TreeCopyFailure> link_outside(const fs::path& entry, const fs::path& confine) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(entry, error))) return std::nullopt;
    auto leads_to = fs::canonical(entry, error);
    if (error) {
        auto target = fs::read_symlink(entry, error);
        if (error) return TreeCopyFailure{TreeCopyStep::kLinkOutside, {}, entry, false};
        leads_to = fs::weakly_canonical(entry.parent_path() / target, error);
    }
    if (!error && lies_within(confine, leads_to)) return std::nullopt;
    std::error_code look;
    return TreeCopyFailure{TreeCopyStep::kLinkOutside, {}, entry, fs::is_directory(leads_to, look)};
}

struct WalkRules {
    const TreeCopySkip& skip;
    fs::path confine;  // canonical, or empty
    TreeCopyLinks links;
};

bool is_symbolic_link(const fs::path& entry) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(entry, error));
}

// Makes at `target` a link with the target text of the link `source`, listed for take_back unless
// its folder is new.
Result<void, std::error_code> copy_link(TreeCopyWalk& walk, const fs::path& source, const fs::path& target,
                                        bool new_folder) {
    if (auto injected = injected_fs_error(FsStep::kLink, target)) return fail(injected);
    std::error_code error;
    auto leads_to = fs::read_symlink(source, error);
    if (error) return fail(error);
    if (!new_folder) note_target_file(walk, target);
    fs::create_symlink(leads_to, target, error);
    if (error) return fail(error);
    return {};
}

// What a walk found to copy: a copy's files go to be copied as they are found, a preview's are
// listed.
struct WalkFound {
    FileCopies* copies = nullptr;
    std::vector<fs::path> files;    // a preview's, in walk order
    std::vector<fs::path> entries;  // a preview's: every folder and file taken, in walk order
};

// The walk makes the folders and hands the files to be copied (a preview's are collected); stopped by
// a failure, it has handed on the files before it. With an empty target (a preview) it makes nothing.
std::optional<TreeCopyFailure> walk_tree(const fs::path& source, const fs::path& target, const WalkRules& rules,
                                         TreeCopyWalk& walk, WalkFound& found) {
    const auto& skip = rules.skip;
    const bool preview = target.empty();
    auto taken = [&](const fs::path& entry) {
        if (preview) found.entries.push_back(entry);
    };
    // A file's copy failed already: that failure comes before anything further, and is answered.
    if (!preview && found.copies->copying.failed()) return TreeCopyFailure{TreeCopyStep::kCopyFile, {}, source};
    bool new_folder = false;
    if (!preview) {
        auto made = make_target_folder(walk, target);
        if (!made) return TreeCopyFailure{TreeCopyStep::kCreateFolder, made.error(), source};
        new_folder = *made;
    }
    auto entries = list_folder(source);
    if (!entries) return TreeCopyFailure{TreeCopyStep::kList, entries.error(), source};
    for (const auto& entry : *entries) {
        const fs::path destination = preview ? fs::path() : target / entry.path.filename();
        if (!rules.confine.empty()) {
            if (auto outside = link_outside(entry.path, rules.confine)) return outside;
        }
        if (rules.links == TreeCopyLinks::kKeep && is_symbolic_link(entry.path)) {
            if (skip && skip(entry, false)) continue;
            if (!preview) {
                if (auto made = copy_link(walk, entry.path, destination, new_folder); !made) {
                    return TreeCopyFailure{TreeCopyStep::kCopyFile, made.error(), entry.path};
                }
            }
            taken(entry.path);
            continue;
        }
        auto node = node_info(entry.path);
        bool folder = node && node->folder;
        if (skip && skip(entry, folder)) continue;
        if (!folder) {
            if (node && !node->regular) return TreeCopyFailure{TreeCopyStep::kNotRegularFile, {}, entry.path};
            // A file reached again through links: refused like a folder, so the copy stays bounded
            // by the bytes the source really holds. One that cannot be examined fails its copy.
            if (node && !first_meeting_of_file(walk, node->id)) {
                return TreeCopyFailure{TreeCopyStep::kRevisit, {}, entry.path};
            }
            if (preview) {
                found.files.push_back(entry.path);
            } else {
                if (!new_folder) note_target_file(walk, destination);
                found.copies->add(entry.path, destination);
            }
            taken(entry.path);
            continue;
        }
        const FolderId id = node->id;
        switch (classify_source_folder(walk, id)) {
            case FolderVisit::kLoop: continue;
            // Its own output, or a folder met a second time: no bound on the copy otherwise.
            case FolderVisit::kRefuse: return TreeCopyFailure{TreeCopyStep::kRevisit, {}, entry.path};
            case FolderVisit::kCopy: break;
        }
        taken(entry.path);
        enter_source_folder(walk, id);
        auto failed = walk_tree(entry.path, destination, rules, walk, found);
        leave_source_folder(walk, id);
        if (failed) return failed;
    }
    return std::nullopt;
}

// A walk of `source` as a copy into `target` would make it (none is made for an empty target), with
// what it found and the failure that stopped it.
struct Walked {
    TreeCopyWalk walk;
    WalkFound found;
    std::optional<TreeCopyFailure> failure;
};

Result<Walked, TreeCopyFailure> walk_source(const fs::path& source, const fs::path& target, const TreeCopySkip& skip,
                                            const fs::path& confine, TreeCopyLinks links,
                                            FileCopies* copies = nullptr) {
    WalkRules rules{skip, {}, links};
    if (!confine.empty()) {
        std::error_code error;
        rules.confine = fs::canonical(confine, error);
        if (error) return fail(TreeCopyFailure{TreeCopyStep::kList, error, confine});
    }
    Walked walked;
    walked.found.copies = copies;
    if (auto id = folder_id(source)) enter_source_folder(walked.walk, *id);
    walked.failure = walk_tree(source, target, rules, walked.walk, walked.found);
    return walked;
}

}  // namespace

Result<void, TreeCopyFailure> copy_tree(const fs::path& source, const fs::path& target, const TreeCopySkip& skip,
                                        const fs::path& confine, TreeCopyLinks links) {
    FileCopies copies;
    auto walked = walk_source(source, target, skip, confine, links, &copies);
    // The files found before a failure of the walk are copied too, and a failed copy comes before
    // whatever stopped the walk, so the first failure in walk order is the one answered, as when
    // each file was copied where the walk met it.
    const auto failed_copy = copies.copying.finish();
    if (!walked) return fail(walked.error());
    auto failure = walked->failure;
    if (failed_copy) {
        const auto& job = copies.files[*failed_copy];
        // One that became a pipe or device after the walk looked at it is refused by the copy itself.
        failure = job.error == not_a_regular_file() ? TreeCopyFailure{TreeCopyStep::kNotRegularFile, {}, job.source}
                                                    : TreeCopyFailure{TreeCopyStep::kCopyFile, job.error, job.source};
    }
    if (!failure) return {};
    take_back(walked->walk);
    return fail(*failure);
}

Result<std::vector<fs::path>, TreeCopyFailure> preview_copy_tree(const fs::path& source, const TreeCopySkip& skip,
                                                                 const fs::path& confine, TreeCopyLinks links) {
    auto walked = walk_source(source, {}, skip, confine, links);
    if (!walked) return fail(walked.error());
    // In walk order, as the copy would meet them: the files before a failure of the walk first.
    for (const auto& file : walked->found.files) {
        if (auto readable = check_copy_source(file); !readable) {
            if (readable.error() == not_a_regular_file()) {
                return fail(TreeCopyFailure{TreeCopyStep::kNotRegularFile, {}, file});
            }
            return fail(TreeCopyFailure{TreeCopyStep::kCopyFile, readable.error(), file});
        }
    }
    if (walked->failure) return fail(*walked->failure);
    return std::move(walked->found.entries);
}

}  // namespace tallowbox
