#pragma once
// Doorstop's winhttp.dll loads into the Windows game under Proton only when Wine is told to prefer
// a native winhttp, which Valheim's Steam launch options must say for BepInEx profiles.

#include <string_view>

#include "discovery/launch_options.h"

namespace tallowbox {

// The line a player pastes into Steam → Valheim → Properties → Launch options.
inline constexpr std::string_view kWinhttpOverrideLine = "WINEDLLOVERRIDES=\"winhttp=n,b\" %command%";

// Whether the options set WINEDLLOVERRIDES for the game with winhttp native first: an assignment
// word ahead of %command% (other variables and wrappers around it are fine), the last assignment
// and the last winhttp entry in it counting, as the shell and Wine take them.
bool has_winhttp_override(std::string_view launch_options);

// What Valheim's launch options are checked for.
inline constexpr LaunchOptionsRequirement kWinhttpOverride{kWinhttpOverrideLine, &has_winhttp_override};

}  // namespace tallowbox
