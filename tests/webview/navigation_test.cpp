#include "webview/navigation.h"

#include <gtest/gtest.h>

namespace tallowbox::webview {
namespace {

TEST(Navigation, MainFrameStaysOnTheApplicationsOrigin) {
    struct Case {
        const char* url;
        bool development;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"tallowbox://localhost/index.html", false, NavigationVerdict::kLoad},
        {"tallowbox://localhost/session", false, NavigationVerdict::kLoad},
        {"http://127.0.0.1:1420/", true, NavigationVerdict::kLoad},
        // The development server is an ordinary outside address in a release build.
        {"http://127.0.0.1:1420/", false, NavigationVerdict::kOpenExternally},
        {"https://example.com/", false, NavigationVerdict::kOpenExternally},
        {"tallowbox://evil.example/", false, NavigationVerdict::kDrop},
        {"file:///home/user/dropped.zip", false, NavigationVerdict::kDrop},
        {"about:blank", false, NavigationVerdict::kDrop},
        {"data:text/html,hi", false, NavigationVerdict::kDrop},
    };
    for (const auto& c : cases) EXPECT_EQ(main_frame_navigation(c.url, c.development), c.verdict) << c.url;
}

TEST(Navigation, NewWindowsNeverOpenInTheApplication) {
    EXPECT_EQ(new_window_request("https://example.com/"), NavigationVerdict::kOpenExternally);
    EXPECT_EQ(new_window_request("tallowbox://localhost/index.html"), NavigationVerdict::kDrop);
    EXPECT_EQ(new_window_request("http://example.com/"), NavigationVerdict::kDrop);
    EXPECT_EQ(new_window_request(" http://127.0.0.1:8123/callback"), NavigationVerdict::kOpenExternally);
}

}  // namespace
}  // namespace tallowbox::webview
