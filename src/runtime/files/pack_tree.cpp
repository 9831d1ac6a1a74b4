#include "runtime/files/pack_tree.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "core/files/tree_copy_walk.h"
#include "core/files/fs_error.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tallowbox::runtime {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> kSkippedFolders{"cache", "_state"};
constexpr std::array<std::string_view, 5> kSkippedFiles{
    "start_game_bepinex.sh", "start_server_bepinex.sh", "mods.yml", "changelog.txt", "logoutput.log"};

template <std::size_t N>
bool is_listed(const std::string& lower_name, const std::array<std::string_view, N>& names) {
    for (auto name : names) {
        if (lower_name == name) return true;
    }
    return false;
}

bool is_skipped_file(const std::string& lower_name) {
    if (is_listed(lower_name, kSkippedFiles)) return true;
    auto dot = lower_name.rfind('.');
    std::string_view last = dot == std::string::npos ? std::string_view(lower_name)
                                                     : std::string_view(lower_name).substr(dot + 1);
    return last == "log";
}

// Files are copied on this many threads: a large pack is thousands of files, and one thread
// waits on each in turn.
constexpr std::size_t kCopyThreads = 4;

struct FileJob {
    fs::path source;
    fs::path target;
};

// The walk creates the folders and collects the files; stopped by a failure, it has collected the
// files before it.
Result<void> copy_tree(const fs::path& source, const fs::path& destination, TreeCopyWalk& walk,
                       std::vector<FileJob>& jobs) {
    if (make_target_folder(walk, destination)) return command_error("PACK_WRITE", "Tallowbox cannot create pack folders.");

    std::error_code error;
    if (injected_fs_error(FsStep::kList, source)) return command_error("PACK_READ", "Tallowbox cannot copy pack files.");
    fs::directory_iterator it(source, error);
    if (error) return command_error("PACK_READ", "Tallowbox cannot copy pack files.");

    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;  // an entry the listing cannot read ends nothing but itself
        const fs::path& entry = it->path();
        const fs::path name = entry.filename();
        std::string lower = to_lower_ascii(utf8_lossy(name.native()));
        const fs::path target = destination / name;

        if (auto id = folder_id(entry)) {
            if (is_listed(lower, kSkippedFolders)) continue;
            switch (classify_source_folder(walk, *id)) {
                case FolderVisit::kLoop: continue;
                // Its own output, or a folder met a second time: no bound on the copy otherwise.
                case FolderVisit::kRefuse: return command_error("PACK_READ", "Tallowbox cannot copy pack files.");
                case FolderVisit::kCopy: break;
            }
            enter_source_folder(walk, *id);
            auto copied = copy_tree(entry, target, walk, jobs);
            leave_source_folder(walk, *id);
            if (!copied) return copied;
            continue;
        }
        if (is_skipped_file(lower)) continue;
        note_target_file(walk, target);
        jobs.push_back({entry, target});
    }
    return {};
}

bool copy_one(const FileJob& job) {
    if (injected_fs_error(FsStep::kCopy, job.target)) return false;
    std::error_code error;
    return fs::copy_file(job.source, job.target, fs::copy_options::overwrite_existing, error);
}

// Lowers `value` to `candidate` unless it is as low already.
void lower_to(std::atomic<std::size_t>& value, std::size_t candidate) {
    auto seen = value.load();
    while (candidate < seen && !value.compare_exchange_weak(seen, candidate)) continue;
}

// Copies the jobs in order on a few threads; the index of the first that failed, or jobs.size().
// No job after a failure is started, so what is copied is what one thread would have copied, give
// or take the few jobs already under way.
std::size_t copy_files(const std::vector<FileJob>& jobs) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> first_failure{jobs.size()};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size() && i < first_failure.load(); i = next++) {
            if (copy_one(jobs[i])) continue;
            lower_to(first_failure, i);
            return;
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < std::min(kCopyThreads, jobs.size()); ++t) helpers.emplace_back(work);
    work();
    helpers.clear();
    return first_failure.load();
}

}  // namespace

Result<void> copy_pack_tree(const fs::path& source, const fs::path& destination) {
    TreeCopyWalk walk;
    std::vector<FileJob> jobs;
    if (auto id = folder_id(source)) enter_source_folder(walk, *id);
    auto walked = copy_tree(source, destination, walk, jobs);
    // The files before a failure of the walk are copied too, so the first failure in walk order is
    // the one answered, as when each file was copied where the walk met it.
    Result<void> copied = copy_files(jobs) < jobs.size()
                              ? Result<void>(command_error("PACK_WRITE", "Tallowbox cannot copy a pack file."))
                              : std::move(walked);
    if (!copied) take_back(walk);
    return copied;
}

Result<void> replace_pack_folder(const fs::path& source, const fs::path& destination) {
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) return {};
    if (::stat(destination.c_str(), &info) == 0) {
        std::error_code error;
        bool injected = static_cast<bool>(injected_fs_error(FsStep::kRemove, destination));
        fs::remove_all(destination, error);
        if (injected || error) return command_error("PACK_WRITE", "Tallowbox cannot replace copied pack files.");
    }
    return copy_pack_tree(source, destination);
}

}  // namespace tallowbox::runtime
