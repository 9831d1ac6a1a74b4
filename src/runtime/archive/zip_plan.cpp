/*
 * Turns an archive's entry list into the folders to make and one job per distinct file path,
 * without writing anything.
 */
#include "runtime/archive/zip_plan.h"

#include <set>
#include <string_view>
#include <unordered_map>

#include "runtime/archive/zip_entry_name.h"
#include "runtime/archive/zip_reader.h"

namespace tallowbox::runtime {
namespace {

// A top-level file has the empty string as its parent, which stands for the destination itself.
std::string entry_parent(std::string_view relative) {
    const auto slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(relative.substr(0, slash));
}

}  // namespace

std::optional<ZipPlan> plan_zip_extraction(zip_t* archive, zip_int64_t count) {
    ZipPlan plan;
    std::set<std::string> folders;
    std::unordered_map<std::string, std::size_t> file_at;  // relative path -> its job
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        // One unreadable entry rejects the whole plan, whereas a refused name is merely skipped.
        if (!stat_readable_zip_entry(archive, index, stat)) return std::nullopt;
        auto target = zip_entry_target(stat.name);
        if (!target) continue;
        if (target->is_folder) {
            folders.insert(std::move(target->relative));
            continue;
        }
        folders.insert(entry_parent(target->relative));
        // Entries "a", "b", "a" give two jobs: "a" with indexes 0 and 2, "b" with 1. The map
        // copies the path, so moving it afterwards is fine.
        auto [at, added] = file_at.try_emplace(target->relative, plan.files.size());
        if (added) plan.files.push_back({std::move(target->relative), {}});
        plan.files[at->second].entries.push_back({index, stat.size});
    }
    // The set has removed duplicates and sorts a parent before its children.
    plan.folders.assign(folders.begin(), folders.end());
    return plan;
}

}  // namespace tallowbox::runtime
