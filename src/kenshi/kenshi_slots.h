#pragma once
// The slots the Kenshi commands queue on (ipc/slot_queue.h), so that one writer at a time changes
// a profile's files or an installation's folders. A command taking several takes them in one
// fixed order, so two never wait for each other's: the profile's, then the installation's
// spelling's, then the installation's, then its mods folder's, then the session's.

#include <string>
#include <string_view>

#include "ipc/command_row.h"

namespace tallowbox::kenshi {

// One per profile, named by its id: its mods.cfg.
inline constexpr std::string_view kKenshiProfileSlot = "kenshi_profile_slot";
// One per installation, named by its folder: its mods folder, data/mods.cfg and Plugins_x64.cfg.
inline constexpr std::string_view kKenshiInstallationSlot = "kenshi_installation_slot";
// One per mods folder, named by its identity: two game copies whose mods folder is one folder
// (one's a link to the other's) change it one at a time.
inline constexpr std::string_view kKenshiModsFolderSlot = "kenshi_mods_folder_slot";
// One per spelling of an installation's folder, taken when the call arrives and held while the
// folder's links are resolved on a worker: calls spelling the folder alike take its slot in the
// order they came, whichever resolves first.
inline constexpr std::string_view kKenshiSpellingSlot = "kenshi_installation_spelling_slot";

// The slot of the installation in `folder`, named by the folder with links, "." and ".." resolved
// and no trailing separator, so two spellings of one folder share it; a folder that does not exist
// (yet) gets one too. Reads the disk, which may wait on a sleeping drive: never on the window's
// thread.
std::string installation_slot(std::string_view folder);
// The slot of the mods folder of the installation in `folder`, named by that folder's device and
// inode, whatever path leads there; by its path, as installation_slot names one, while it does not
// exist. Reads the disk: never on the window's thread.
std::string mods_folder_slot(std::string_view folder);
// The slot of the spelling `folder`, with "." and ".." and a trailing separator taken out by the
// text alone: no disk is read.
std::string spelling_slot(std::string_view folder);

// The slots a call takes as it arrives, named from its arguments alone. One that writes the
// profile "profileId" names:
ipc::SlotNames profile_slots(const ipc::Payload& args);
// ... and reads or writes the installation "installationPath" names.
ipc::SlotNames profile_and_spelling_slots(const ipc::Payload& args);

// The slots taken after those, named on a worker since they read the disk. Those of a call that
// reads or writes the installation "installationPath" names, and its mods folder:
ipc::SlotNames installation_slots(const ipc::Payload& args);
// ... and takes the Kenshi session slot: Play.
ipc::SlotNames installation_and_session_slots(const ipc::Payload& args);

}  // namespace tallowbox::kenshi
