#pragma once
// The application's identity as the generated context gives it.

#include <string_view>

namespace tallowbox {

inline constexpr std::string_view kProductName = "tallowbox";
inline constexpr std::string_view kAppVersion = TALLOWBOX_VERSION;
inline constexpr std::string_view kAppIdentifier = "com.tallowbox.desktop";

}  // namespace tallowbox
