#include "valheim/packs/pack_tree.h"

#include <array>
#include <string_view>

#include "core/files/copy_tree.h"
#include "core/files/file_steps.h"
#include "core/text/unicode.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> kSkippedFolders{"cache", "_state"};
constexpr std::array<std::string_view, 5> kSkippedFiles{"start_game_bepinex.sh", "start_server_bepinex.sh", "mods.yml",
                                                        "changelog.txt", "logoutput.log"};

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

bool is_skipped(const ListedEntry& entry, bool folder) {
    std::string lower = to_lower_ascii(entry.name);
    return folder ? is_listed(lower, kSkippedFolders) : is_skipped_file(lower);
}

CommandError copy_failure(TreeCopyStep step) {
    switch (step) {
        case TreeCopyStep::kCreateFolder: return command_error("PACK_WRITE", "Tallowbox cannot create pack folders.");
        case TreeCopyStep::kCopyFile: return command_error("PACK_WRITE", "Tallowbox cannot copy a pack file.");
        case TreeCopyStep::kList:
        case TreeCopyStep::kRevisit: break;
    }
    return command_error("PACK_READ", "Tallowbox cannot copy pack files.");
}

}  // namespace

Result<void> copy_pack_tree(const fs::path& source, const fs::path& destination, const fs::path& last) {
    const fs::path held_back = last.empty() ? fs::path() : source / last;
    auto copied = copy_tree(source, destination, [&](const ListedEntry& entry, bool folder) {
        return is_skipped(entry, folder) || (!folder && !held_back.empty() && entry.path == held_back);
    });
    if (!copied) return copy_failure(copied.error().step);
    if (held_back.empty() || !is_plain_file(held_back)) return {};
    // Copied beside its place and renamed into it, so a kill never leaves it there part-written.
    if (!copy_file_whole(held_back, destination / last)) return copy_failure(TreeCopyStep::kCopyFile);
    return {};
}

Result<void> replace_pack_folder(const fs::path& source, const fs::path& destination) {
    if (!status_readable(source)) return {};
    if (status_readable(destination) && !remove_tree(destination)) {
        return command_error("PACK_WRITE", "Tallowbox cannot replace copied pack files.");
    }
    return copy_pack_tree(source, destination);
}

}  // namespace tallowbox::valheim
