/*
 * Maps the two Valheim-specific inspection structs to JSON objects through json_record overloads,
 * told apart by their json::Is tag type.
 */
#pragma once
// The JSON form of a Valheim inspection: only ever written, compact, as a command answer.

#include "discovery/inspection_records_json.h"
#include "valheim/discovery/valheim_records.h"
#include "json/json.h"

namespace tallowbox {

constexpr auto json_record(json::Is<PluginConfigFile>) {
    using json::field;
    return json::record<PluginConfigFile>("PluginConfigFile", json::UnknownKeys::Ignore,
                                          field("name", &PluginConfigFile::name),
                                          field("path", &PluginConfigFile::path));
}

// Keys are spelled out here, as load_order becomes "loadOrder", so renaming a member leaves the
// JSON unchanged, while a new member stays out of it until it gets a field.
constexpr auto json_record(json::Is<ValheimInstallationInspection>) {
    using json::field;
    using R = ValheimInstallationInspection;
    return json::record<R>("ValheimInstallationInspection", json::UnknownKeys::Ignore,
                           field("installation", &R::installation), field("mods", &R::mods),
                           field("loadOrder", &R::load_order), field("runtimeComponents", &R::runtime_components),
                           field("pluginConfigs", &R::plugin_configs), field("warnings", &R::warnings));
}

}  // namespace tallowbox
