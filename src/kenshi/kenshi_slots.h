#pragma once
// The slots the Kenshi commands queue on (ipc/slot_queue.h), so that one writer at a time changes
// a profile's files or an installation's folders. A command taking several takes them in one
// fixed order, so two never wait for each other's: the profile's, then the installation's, then
// the session's.

#include <string>
#include <string_view>

#include "ipc/command_row.h"

namespace tallowbox::kenshi {

// One per profile, named by its id: its mods.cfg.
inline constexpr std::string_view kKenshiProfileSlot = "kenshi_profile_slot";
// One per installation, named by its folder: its mods folder, data/mods.cfg and Plugins_x64.cfg.
inline constexpr std::string_view kKenshiInstallationSlot = "kenshi_installation_slot";

// The slot of the installation in `folder`, named by the folder with links, "." and ".." resolved
// and no trailing separator, so two spellings of one folder share it; a folder that does not exist
// (yet) gets one too.
std::string installation_slot(std::string_view folder);

// The slots of a call that writes the profile "profileId" names.
ipc::SlotNames profile_slots(const ipc::Payload& args);
// ... and reads or writes the installation "installationPath" names.
ipc::SlotNames profile_and_installation_slots(const ipc::Payload& args);
// ... and takes the Kenshi session slot: Play.
ipc::SlotNames play_slots(const ipc::Payload& args);

}  // namespace tallowbox::kenshi
