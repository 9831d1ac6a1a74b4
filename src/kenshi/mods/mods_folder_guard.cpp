#include "kenshi/mods/mods_folder_guard.h"

#include <map>

#include "core/files/folder_id.h"

namespace tallowbox::kenshi {
namespace {

// The guard of the folder `mods_folder` leads to, or none when it cannot be examined. Guards are
// never removed, so one stays valid while held: a run meets few mods folders.
std::shared_mutex* guard_of(const std::filesystem::path& mods_folder) {
    auto id = folder_id(mods_folder);
    if (!id) return nullptr;
    static std::mutex guards_lock;
    static std::map<FolderId, std::shared_mutex> guards;
    std::lock_guard lock(guards_lock);
    return &guards[*id];
}

}  // namespace

std::shared_lock<std::shared_mutex> read_mods_folder(const std::filesystem::path& mods_folder) {
    auto* guard = guard_of(mods_folder);
    return guard ? std::shared_lock(*guard) : std::shared_lock<std::shared_mutex>();
}

std::unique_lock<std::shared_mutex> change_mods_folder(const std::filesystem::path& mods_folder) {
    auto* guard = guard_of(mods_folder);
    return guard ? std::unique_lock(*guard) : std::unique_lock<std::shared_mutex>();
}

}  // namespace tallowbox::kenshi
