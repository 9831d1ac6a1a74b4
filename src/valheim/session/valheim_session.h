#pragma once
// The one live Valheim session of the application, kept in ValheimStorage's session_slot.
// A launch records it once the game process is found; status, log and resource looks forget it
// as soon as they find that process gone. It is never saved: after a restart nothing runs.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/codec.h"

namespace tallowbox {

// The slot's name for the dispatcher: the commands whose bodies take it run one after another.
inline constexpr std::string_view kValheimSessionSlot = "valheim_session_slot";

enum class ValheimLaunchMode { kVanilla, kProfile };
constexpr std::array<std::string_view, 2> json_wire_names(json::Is<ValheimLaunchMode>) {
    return {"vanilla", "profile"};
}

struct ValheimSession {
    std::string profile_id;                     // a valid profile id: the workspace folder's name
    std::string profile_name;                   // as the page sent it
    std::filesystem::path log_path;             // <workspace>/BepInEx/LogOutput.log
    std::filesystem::path output_log_path;      // <workspace>/session-output.log
    std::vector<std::string> expected_plugins;  // the launched pack's mod names, in manifest order
    std::filesystem::path installation_path;
    std::optional<std::filesystem::path> doorstop_target;  // the profile's preloader; none for vanilla
    std::uint32_t process_id = 0;
    // When the game's process started, as the launch found it: a later process given the same id,
    // even another valheim.exe, is not the game.
    std::uint64_t process_start_time = 0;
    ValheimLaunchMode mode = ValheimLaunchMode::kVanilla;
    bool game_bepinex_present = false;  // the game folder holds a BepInEx preloader of its own
};

}  // namespace tallowbox
