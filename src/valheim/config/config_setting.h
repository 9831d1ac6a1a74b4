#pragma once
// One key = value line of a BepInEx configuration file, with the metadata BepInEx writes in the
// comments above it and the editor the page offers for it.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/codec.h"

namespace tallowbox::valheim {

enum class ConfigEditorKind { kToggle, kNumber, kChoice, kText };

constexpr std::array<std::string_view, 4> json_wire_names(json::Is<ConfigEditorKind>) {
    return {"toggle", "number", "choice", "text"};
}

struct ConfigSetting {
    std::string section;  // exactly as between the header's brackets; "" before the first header
    std::string key;
    std::string value;
    std::optional<std::string> description;  // the "##" lines above, joined with one space
    std::optional<std::string> setting_type;
    std::optional<std::string> default_value;
    std::vector<std::string> acceptable_values;
    std::optional<std::string> min_value;
    std::optional<std::string> max_value;
    ConfigEditorKind editor = ConfigEditorKind::kText;
    std::optional<std::string> pack_value;  // the pack baseline's value of the same section and key
    bool operator==(const ConfigSetting&) const = default;
};

constexpr auto json_record(json::Is<ConfigSetting>) {
    return json::record<ConfigSetting>(
        "ConfigSetting", json::UnknownKeys::Ignore, json::field("section", &ConfigSetting::section),
        json::field("key", &ConfigSetting::key), json::field("value", &ConfigSetting::value),
        json::field("description", &ConfigSetting::description),
        json::field("settingType", &ConfigSetting::setting_type),
        json::field("defaultValue", &ConfigSetting::default_value),
        json::field("acceptableValues", &ConfigSetting::acceptable_values),
        json::field("minValue", &ConfigSetting::min_value), json::field("maxValue", &ConfigSetting::max_value),
        json::field("editor", &ConfigSetting::editor), json::field("packValue", &ConfigSetting::pack_value));
}

}  // namespace tallowbox::valheim
