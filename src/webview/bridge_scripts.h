#pragma once
// The two scripts the shell injects into the top frame of its windows before any page script runs.
//
// The page world gets window.__TALLOWBOX__ = {inShell: true, invoke(name, args)}. The native
// message handler exists only in a separate script world that page scripts cannot enter, and only
// the top frame's copy of that world carries the relay; frames of other origins (sponsor content)
// therefore cannot reach the shell. The two worlds share the document and talk through DOM events
// whose details are JSON texts.

#include <string_view>

namespace tallowbox::webview {

inline constexpr std::string_view kBridgeWorld = "tallowbox-bridge";
inline constexpr std::string_view kBridgeHandler = "tallowbox";

std::string_view page_bridge_script();
std::string_view relay_script();

}  // namespace tallowbox::webview
