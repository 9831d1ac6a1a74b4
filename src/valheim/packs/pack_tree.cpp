/*
 * Copies folder trees through copy_tree with a filter on entry names, and turns the step at which
 * a copy stopped into an error the player can read. copy_pack_tree makes the filtered copy first
 * and then brings in the one file it held back, if the caller named one. copy_filtered_tree
 * applies the same filter but hands the failed step back untranslated. replace_pack_folder clears
 * the destination and then goes through copy_pack_tree, so its copy failures carry the same
 * messages.
 */
#include "valheim/packs/pack_tree.h"

#include <array>
#include <string>
#include <string_view>

#include "core/display_path.h"
#include "core/files/copy_tree.h"
#include "core/files/disk_full.h"
#include "core/files/file_steps.h"
#include "core/files/private_names.h"
#include "core/text/unicode.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// Entries here and in the next list must be lower case: is_skipped lowers the entry's name and
// is_listed then compares exactly, so an entry with a capital would match nothing.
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
    // Without a dot the whole name counts as the last part, so "player.log" and a file named just
    // "log" are both skipped, while "log.txt" gives "txt" and is copied.
    auto dot = lower_name.rfind('.');
    std::string_view last = dot == std::string::npos ? std::string_view(lower_name)
                                                     : std::string_view(lower_name).substr(dot + 1);
    return last == "log";
}

bool is_skipped(const ListedEntry& entry, bool folder) {
    std::string lower = to_lower_ascii(entry.name);
    return folder ? is_listed(lower, kSkippedFolders) : is_skipped_file(lower);
}

// `destination` is where the copy went: a full disk is named by the folder the player knows it by.
CommandError copy_failure(const TreeCopyFailure& failure, const fs::path& destination) {
    const auto shown = before_private_names(destination);
    switch (failure.step) {
        case TreeCopyStep::kCreateFolder:
            return write_failed({"PACK_WRITE", "Tallowbox cannot create pack folders."}, failure.error, shown);
        case TreeCopyStep::kCopyFile:
            return write_failed({"PACK_WRITE", "Tallowbox cannot copy a pack file."}, failure.error, shown);
        case TreeCopyStep::kLinkOutside: return pack_link_outside(failure.entry, failure.leads_to_folder);
        case TreeCopyStep::kRevisit:
            // A second name of a file or folder already copied (a hard link, or a link inside).
            return command_error("PACK_READ", "Tallowbox cannot copy pack files: " + display_path(failure.entry) +
                                                  " is a second link to a file or folder of the pack. Remove the "
                                                  "link, then try again.");
        case TreeCopyStep::kNotRegularFile:
            return command_error("PACK_READ", "Tallowbox cannot copy pack files: " + display_path(failure.entry) +
                                                  " is a named pipe, socket or device, not a file. Remove it, then "
                                                  "try again.");
        // A folder that could not be listed gets the general message after the switch, which names
        // no path.
        case TreeCopyStep::kList: break;
    }
    return command_error("PACK_READ", "Tallowbox cannot copy pack files.");
}

}  // namespace

CommandError pack_link_outside(const fs::path& link, bool leads_to_folder) {
    return command_error("INVALID_PACK", "The pack folder holds a symbolic link to a " +
                                             std::string(leads_to_folder ? "folder" : "file") + " outside it: " +
                                             display_path(link) + ". Remove the link, then try again.");
}

Result<void> copy_pack_tree(const fs::path& source, const fs::path& destination, const fs::path& last,
                            const fs::path& confine) {
    // Stays empty when nothing is held back. The filter below compares this path with entry.path
    // by its text, so `last` has to be spelled as the listing spells it; otherwise the file is
    // copied along with the rest, in no particular order.
    const fs::path held_back = last.empty() ? fs::path() : source / last;
    auto copied = copy_tree(
        source, destination,
        [&](const ListedEntry& entry, bool folder) {
            return is_skipped(entry, folder) || (!folder && !held_back.empty() && entry.path == held_back);
        },
        confine);
    if (!copied) return copy_failure(copied.error(), destination);
    // A held-back file that does not exist is no failure: the copy succeeds without it.
    if (held_back.empty() || !is_plain_file(held_back)) return {};
    // Copied beside its place and renamed into it, so a kill never leaves it there part-written.
    if (auto whole = copy_file_replacing(held_back, destination / last); !whole) {
        return copy_failure({TreeCopyStep::kCopyFile, whole.error(), held_back}, destination);
    }
    return {};
}

Result<void, TreeCopyFailure> copy_filtered_tree(const fs::path& source, const fs::path& destination) {
    return copy_tree(source, destination, &is_skipped);
}

Result<void> replace_pack_folder(const fs::path& source, const fs::path& destination, const fs::path& confine) {
    // Checked before the destination is touched, so a missing source leaves the earlier copy in
    // place. The removal that follows is needed because copying over the old folder would keep
    // files that the source no longer has.
    if (!status_readable(source)) return {};
    if (status_readable(destination) && !remove_tree(destination)) {
        return command_error("PACK_WRITE", "Tallowbox cannot replace copied pack files.");
    }
    return copy_pack_tree(source, destination, {}, confine);
}

}  // namespace tallowbox::valheim
