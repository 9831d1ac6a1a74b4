#pragma once
// Reading a BepInEx configuration text into its settings. Pure text work: reads no file, never
// fails.

#include <optional>
#include <string_view>
#include <vector>

#include "valheim/config/config_setting.h"

namespace tallowbox::valheim {

// The settings of the text in file order, as views into it and into `joined`; any text is
// accepted. A byte-order mark at the start is no part of the first line.
std::vector<ConfigSetting> parse_bepinex_cfg(std::string_view text, JoinedDescriptions& joined);

// The editor for a setting of this type (as written), value and list of acceptable values.
ConfigEditorKind config_editor_for(std::optional<std::string_view> setting_type, std::string_view value,
                                   const std::vector<std::string_view>& acceptable_values);

}  // namespace tallowbox::valheim
