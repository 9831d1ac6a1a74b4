#pragma once
// The rule for configuration file names from the page: a name that stays inside the profile's
// configuration folder and names the file it appears to name. A file in a sub-folder (where some
// mods keep theirs) is named by its path below the folder, "/" between the steps.

#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox::valheim {

// The name trimmed of white space; INVALID_CONFIG when a step between "/" is empty or "." (an
// empty name, an absolute path), or the name holds ".." anywhere, a "\" or ":" (a Windows path,
// drive or stream) or a NUL byte (which would cut the name short on its way to the system).
Result<std::string> validate_config_file_name(std::string_view name);

}  // namespace tallowbox::valheim
