#pragma once
// The log target Kenshi's code writes under; core's logging knows no game.

#include <string_view>

namespace tallowbox {

inline constexpr std::string_view kKenshiLog = "tallowbox_desktop::kenshi";

}  // namespace tallowbox
