#pragma once
// Kenshi's app id in Steam, for the shared Steam readers (discovery/steam.h) and launches.

#include <string_view>

namespace tallowbox {

inline constexpr std::string_view kKenshiSteamAppId = "233860";

}  // namespace tallowbox
