#pragma once
// The log target Valheim's code writes under; core's logging knows no game.

#include <string_view>

namespace tallowbox {

inline constexpr std::string_view kValheimLog = "tallowbox_desktop::valheim";

}  // namespace tallowbox
