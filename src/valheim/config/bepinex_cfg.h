#pragma once
// Reading a BepInEx configuration text into its settings, and comparing them with the pack
// baseline (the pack's copy of the same file). Pure text work: reads no file, never fails.

#include <optional>
#include <string_view>
#include <vector>

#include "valheim/config/config_setting.h"

namespace tallowbox::valheim {

// The settings of the text in file order; any text is accepted.
std::vector<ConfigSetting> parse_bepinex_cfg(std::string_view text);

// The editor for a setting of this type (as written), value and list of acceptable values.
ConfigEditorKind config_editor_for(const std::optional<std::string>& setting_type, std::string_view value,
                                   const std::vector<std::string>& acceptable_values);

struct PackComparison {
    bool has_pack_baseline = false;
    bool is_dirty_from_pack = true;  // also when there is no baseline to compare with
};

// Fills each entry's pack_value with the value of the baseline's first setting of the same
// section and key.
PackComparison compare_with_pack_baseline(std::vector<ConfigSetting>& entries, std::string_view text,
                                          const std::optional<std::string>& baseline_text);

}  // namespace tallowbox::valheim
