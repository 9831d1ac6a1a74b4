#include "kenshi/mods/mod_backups.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/files/file_steps.h"
#include "core/files/new_names.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// The time part of a stamp folder's name "%Y%m%dT%H%M%SZ", "-2", "-3"... added when the name
// was taken; none for any other name.
std::optional<std::string_view> stamp_time(std::string_view name) {
    constexpr std::string_view kShape = "ddddddddTddddddZ";  // d: a digit
    if (name.size() < kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        bool fits = kShape[i] == 'd' ? (name[i] >= '0' && name[i] <= '9') : name[i] == kShape[i];
        if (!fits) return std::nullopt;
    }
    return name.substr(0, kShape.size());
}

// Whether the folder holds exactly one entry, of that name.
bool holds_only(const fs::path& folder, const std::string& name) {
    auto entries = list_folder(folder);
    return entries && entries->size() == 1 && entries->front().name == name;
}

// Moves `folder` into a private folder of the backups folder, then removes it there: a kill during
// the removal leaves a private folder (swept at start-up), never a part of a backup that a restore
// would put back. Its name there is never a stamp's, which the start-up's look for empty backups
// would take, making the private folder look changed since the start and stay.
void remove_backup_part(const fs::path& backups_dir, const fs::path& folder) {
    auto holder = create_temporary_folder(backups_dir);
    if (!holder) return;
    TemporaryGuard guard(*holder);
    (void)rename_path(folder, *holder / "removed");
}

}  // namespace

bool is_backup_stamp(std::string_view name) { return stamp_time(name).has_value(); }

std::string stamp_folder_name(std::string_view stamp, int n) {
    return n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n);
}

void prune_mod_backups(const fs::path& backups_dir, const std::string& profile_id, const std::string& name,
                       const fs::path& newest, std::span<const fs::path> pass_over) {
    auto stamps = list_folder(backups_dir / profile_id);
    if (!stamps) return;
    // Within one second the "-2", "-3"... names are taken again once pruned, so the copies'
    // own times order them.
    struct Held {
        std::pair<std::string_view, fs::file_time_type> order;
        fs::path stamp;
    };
    std::vector<Held> held;
    for (const auto& stamp : *stamps) {
        auto time = stamp_time(stamp.name);
        if (!time || stamp.path == newest || std::ranges::find(pass_over, stamp.path) != pass_over.end() ||
            !is_folder(stamp.path / "mods" / name)) {
            continue;
        }
        std::error_code error;
        auto written = fs::last_write_time(stamp.path / "mods" / name, error);
        held.push_back({{*time, error ? fs::file_time_type::min() : written}, stamp.path});
    }
    if (held.size() < kKeptModBackups) return;
    std::ranges::sort(held, std::greater{}, &Held::order);
    for (auto old = held.begin() + (kKeptModBackups - 1); old != held.end(); ++old) {
        // A stamp folder that holds only this backup goes whole, in the same one step, so a kill
        // never leaves it empty; one that holds the backups of other mods too keeps them.
        bool alone = holds_only(old->stamp, "mods") && holds_only(old->stamp / "mods", name);
        remove_backup_part(backups_dir, alone ? old->stamp : old->stamp / "mods" / name);
    }
}

}  // namespace tallowbox::kenshi
