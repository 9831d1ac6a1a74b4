/*
 * Builds slot names by pairing a fixed slot kind with an id or a folder path brought to one form.
 * Profile and spelling names come from the arguments' text; installation and mods folder names
 * look at the disk first and fall back to a path when it gives no answer. The functions returning
 * lists keep the shared order by appending to a shorter list.
 */
#include "kenshi/kenshi_slots.h"

#include <filesystem>
#include <system_error>

#include "core/files/folder_id.h"
#include "kenshi/session/kenshi_session.h"

namespace tallowbox::kenshi {

namespace fs = std::filesystem;

namespace {

// "game/" names the folder "game" names.
fs::path without_trailing_separator(fs::path path) {
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    // The root "/" has no filename either, but no relative path, so the loop stops there; its
    // parent is itself.
    return path;
}

std::string installation_path_of(const ipc::Payload& args) { return ipc::text_arg_or_empty(args, "installationPath"); }

// The folder with links, "." and ".." resolved and no trailing separator.
std::string resolved_folder(const fs::path& folder) {
    fs::path path = folder;
    std::error_code error;
    if (auto absolute = fs::absolute(path, error); !error) path = std::move(absolute);
    auto resolved = fs::weakly_canonical(path, error);
    // If links cannot be resolved, the text form still gives the call a slot to queue on.
    path = error ? path.lexically_normal() : std::move(resolved);
    return without_trailing_separator(std::move(path)).native();
}

}  // namespace

std::string installation_slot(std::string_view folder) {
    return ipc::slot_of(kKenshiInstallationSlot, resolved_folder(fs::path(folder)));
}

std::string mods_folder_slot(std::string_view folder) {
    const auto mods = fs::path(folder) / "mods";
    if (auto id = folder_id(mods)) {
        return ipc::slot_of(kKenshiModsFolderSlot, folder_id_text(*id));
    }
    return ipc::slot_of(kKenshiModsFolderSlot, resolved_folder(mods));
}

std::string spelling_slot(std::string_view folder) {
    // For example "/a/./b/../game/" normalizes to "/a/game/", and the trim leaves "/a/game".
    return ipc::slot_of(kKenshiSpellingSlot, without_trailing_separator(fs::path(folder).lexically_normal()).native());
}

ipc::SlotNames profile_slots(const ipc::Payload& args) {
    return {ipc::slot_of(kKenshiProfileSlot, ipc::text_arg_or_empty(args, "profileId"))};
}

ipc::SlotNames profile_and_spelling_slots(const ipc::Payload& args) {
    auto slots = profile_slots(args);
    slots.push_back(spelling_slot(installation_path_of(args)));
    return slots;
}

ipc::SlotNames installation_slots(const ipc::Payload& args) {
    const auto installation = installation_path_of(args);
    return {installation_slot(installation), mods_folder_slot(installation)};
}

ipc::SlotNames installation_and_session_slots(const ipc::Payload& args) {
    auto slots = installation_slots(args);
    // Appended last, since the session's slot comes after the folders' in the fixed order.
    slots.emplace_back(kKenshiSessionSlot);
    return slots;
}

}  // namespace tallowbox::kenshi
