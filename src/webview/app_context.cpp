/*
 * Gathers the application's fixed values and the embedded files into the one record the shell runs
 * with.
 */
#include "webview/app_context.h"

#include "core/app_identity.h"

namespace tallowbox::webview {

// The assets are moved to the heap and owned by the context, so moving the context leaves their
// address unchanged. The icon is only pointed at and must outlive the context.
AppContext build_app_context(FrontendAssets assets) {
    return AppContext{
        .product_name = kProductName,
        .version = kAppVersion,
        .identifier = kAppIdentifier,
        .description = "tallowbox internal desktop shell",
        .main_window =
            WindowConfig{
                .label = kMainWindowLabel,
                .url = "tallowbox://localhost/index.html",
                .title = "tallowbox",
                .width = 1240,
                .height = 820,
                .min_width = 800,
                .min_height = 600,
                .background = colour_of(kCanvasColour),
                .decorated = false,
                .resizable = true,
            },
        .dev_server_url = "http://127.0.0.1:1420/",
        .assets = std::make_unique<const FrontendAssets>(std::move(assets)),
        .default_icon = &window_icon_rgba(),
    };
}

}  // namespace tallowbox::webview
