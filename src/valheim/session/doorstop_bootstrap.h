#pragma once
// Unity Doorstop in the Valheim folder, installed switched off: the proxy library winhttp.dll and
// .doorstop_version are written only when absent (any existing version is left alone, but for an
// empty .doorstop_version, which is none), each on the disk before the launch goes on, and
// doorstop_config.ini is rewritten at every launch with "enabled = false". So Valheim started
// outside Tallowbox stays vanilla; a profile launch switches Doorstop on through its command line.

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace tallowbox::valheim {

// The 495 bytes of doorstop_config.ini: CR LF between lines, none after the last.
extern const std::string_view kDoorstopConfig;

// DOORSTOP_BOOTSTRAP when winhttp.dll is needed but this build carries no library or it cannot
// be written, or when doorstop_config.ini cannot be written.
Result<void> install_doorstop_bootstrap(const std::filesystem::path& game_folder);

}  // namespace tallowbox::valheim
