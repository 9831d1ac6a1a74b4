#pragma once
// The fixed description of the application the shell runs with: identity, the main window, the
// page's origin and the embedded files. Built once at start-up, never changed afterwards.

#include <memory>
#include <string_view>

#include "assets/frontend_assets.h"
#include "assets/window_icon.h"
#include "webview/window_colours.h"

namespace tallowbox::webview {

struct WindowConfig {
    std::string_view label;
    std::string_view url;
    std::string_view title;
    int width, height;
    int min_width, min_height;
    Colour background;  // shown until the page paints
    bool decorated;     // false: the page draws its own title bar
    bool resizable;
};

struct AppContext {
    std::string_view product_name;
    std::string_view version;
    std::string_view identifier;
    std::string_view description;
    WindowConfig main_window;
    std::string_view dev_server_url;
    std::unique_ptr<const FrontendAssets> assets;
    const WindowIconPixels* default_icon;
};

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kSessionWindowLabel = "valheim-session";
inline constexpr std::string_view kAppScheme = "tallowbox";

AppContext build_app_context(FrontendAssets assets);

}  // namespace tallowbox::webview
