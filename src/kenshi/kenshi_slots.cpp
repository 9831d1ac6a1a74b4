#include "kenshi/kenshi_slots.h"

#include <filesystem>
#include <system_error>

#include "kenshi/session/kenshi_session.h"

namespace tallowbox::kenshi {

namespace fs = std::filesystem;

std::string installation_slot(std::string_view folder) {
    fs::path path(folder);
    std::error_code error;
    if (auto absolute = fs::absolute(path, error); !error) path = std::move(absolute);
    auto resolved = fs::weakly_canonical(path, error);
    path = error ? path.lexically_normal() : std::move(resolved);
    // "game/" names the folder "game" names.
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return ipc::slot_of(kKenshiInstallationSlot, path.native());
}

ipc::SlotNames profile_slots(const ipc::Payload& args) {
    return {ipc::slot_of(kKenshiProfileSlot, ipc::text_arg_or_empty(args, "profileId"))};
}

ipc::SlotNames profile_and_installation_slots(const ipc::Payload& args) {
    auto slots = profile_slots(args);
    slots.push_back(installation_slot(ipc::text_arg_or_empty(args, "installationPath")));
    return slots;
}

ipc::SlotNames play_slots(const ipc::Payload& args) {
    auto slots = profile_and_installation_slots(args);
    slots.emplace_back(kKenshiSessionSlot);
    return slots;
}

}  // namespace tallowbox::kenshi
