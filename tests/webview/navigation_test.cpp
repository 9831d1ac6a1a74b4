/*
 * Tables of addresses with the verdict each should get: load in the window, open externally, or
 * drop. main_frame_navigation and new_window_request are tested on their own first.
 * decide_navigation is then given the kind of request, the address and the window's own rule, if
 * it has one, and must give verdicts consistent with both.
 */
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
    // Plain http is not enough for a new window: example.com is dropped, while the loopback
    // address on the next line opens externally in spite of its leading space.
    EXPECT_EQ(new_window_request("http://example.com/"), NavigationVerdict::kDrop);
    EXPECT_EQ(new_window_request(" http://127.0.0.1:8123/callback"), NavigationVerdict::kOpenExternally);
}

TEST(Navigation, EveryWindowIsDecidedByOneRule) {
    const WindowRule local_only = [](std::string_view url) { return url.starts_with("http://localhost/"); };
    using enum NavigationRequest;
    struct Case {
        NavigationRequest request;
        const char* url;
        // True passes local_only; false passes an empty WindowRule, which selects the main
        // window's behaviour.
        bool own_rule;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        // The main window: its origin loads; a followed link leaves for the browser; any other
        // load is let through until its response shows whether it is the main frame's.
        {kMainFrameResponse, "tallowbox://localhost/index.html", false, NavigationVerdict::kLoad},
        {kMainFrameResponse, "https://example.com/", false, NavigationVerdict::kDrop},
        {kLinkClick, "tallowbox://localhost/index.html", false, NavigationVerdict::kLoad},
        {kLinkClick, "https://example.com/", false, NavigationVerdict::kOpenExternally},
        {kLinkClick, "file:///home/user/dropped.zip", false, NavigationVerdict::kDrop},
        {kOtherLoad, "https://sponsor.example/frame", false, NavigationVerdict::kLoad},
        {kNewWindow, "https://example.com/", false, NavigationVerdict::kOpenExternally},
        {kNewWindow, "tallowbox://localhost/index.html", false, NavigationVerdict::kDrop},
        // A window with its own rule cancels whatever the rule refuses, links included.
        {kMainFrameResponse, "http://localhost/session.html", true, NavigationVerdict::kLoad},
        {kMainFrameResponse, "tallowbox://localhost/index.html", true, NavigationVerdict::kDrop},
        {kLinkClick, "https://example.com/", true, NavigationVerdict::kDrop},
        {kOtherLoad, "https://sponsor.example/frame", true, NavigationVerdict::kDrop},
        {kOtherLoad, "http://localhost/session.html", true, NavigationVerdict::kLoad},
        {kNewWindow, "https://example.com/", true, NavigationVerdict::kOpenExternally},
        {kNewWindow, "http://localhost/session.html", true, NavigationVerdict::kDrop},
    };
    for (const auto& c : cases) {
        // The final false turns development off. The request is printed as a number because a
        // scoped enum has no stream output of its own.
        EXPECT_EQ(decide_navigation(c.request, c.url, c.own_rule ? local_only : WindowRule{}, false), c.verdict)
            << static_cast<int>(c.request) << ' ' << c.url << ' ' << c.own_rule;
    }
}

}  // namespace
}  // namespace tallowbox::webview
