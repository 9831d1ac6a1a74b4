#include "core/files/leftover_temporaries.h"

#include <algorithm>

namespace tallowbox {

namespace fs = std::filesystem;

bool is_atomic_replace_temporary(std::string_view name) {
    constexpr std::string_view kPrefix = ".tmp";
    constexpr std::size_t kRandomLength = 6;
    if (name.size() != kPrefix.size() + kRandomLength || !name.starts_with(kPrefix)) return false;
    return std::ranges::all_of(name.substr(kPrefix.size()), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::size_t remove_leftover_temporaries(std::span<const fs::path> folders, fs::file_time_type started) {
    std::size_t removed = 0;
    for (const auto& folder : folders) {
        std::error_code error;
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const auto& entry = *it;
            if (!is_atomic_replace_temporary(entry.path().filename().native())) continue;
            std::error_code look;
            // A link is never one of ours, and what it points to is not ours to remove.
            if (!entry.is_regular_file(look) || entry.is_symlink(look)) continue;
            auto written = entry.last_write_time(look);
            if (look || written >= started) continue;
            if (fs::remove(entry.path(), look)) ++removed;
        }
    }
    return removed;
}

}  // namespace tallowbox
