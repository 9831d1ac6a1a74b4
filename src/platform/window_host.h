#pragma once
// The application's windows as command bodies see them: looked up by label, asked to do one thing
// at a time. The shell answers on its event loop; a body never holds a window between calls.
// Requests report only whether they were carried out: callers decide which failures matter.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tallowbox::platform {

struct NewWindow {
    std::string label;
    std::string page;  // an embedded file, e.g. "session.html"
    std::string title;
    int width = 0, height = 0;          // inner size
    int min_width = 0, min_height = 0;  // minimum inner size
    std::uint32_t background = 0;       // 0xRRGGBB, opaque, window and web view alike
    bool decorated = true;              // keeps the system's frame and title bar
    std::string start_script;           // runs at the start of every page load, before the page's own
    std::function<bool(std::string_view url)> allow_navigation;
};

class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual bool exists(std::string_view label) = 0;
    // The address the window's page shows; nothing when there is no such window.
    virtual std::optional<std::string> url(std::string_view label) = 0;
    virtual bool create(const NewWindow& window) = 0;
    virtual bool set_title(std::string_view label, std::string_view title) = 0;
    virtual bool navigate(std::string_view label, std::string_view url) = 0;
    virtual bool run_script(std::string_view label, std::string_view script) = 0;
    virtual bool unminimize(std::string_view label) = 0;
    virtual bool show(std::string_view label) = 0;
    virtual bool focus(std::string_view label) = 0;
    // Asks the window to close, as its close button does; the window may stay.
    virtual bool request_close(std::string_view label) = 0;
    virtual bool destroy(std::string_view label) = 0;
};

// No display: no window exists and none can be made (the test host, and tests that do not care).
class NoWindows final : public WindowHost {
public:
    bool exists(std::string_view) override { return false; }
    std::optional<std::string> url(std::string_view) override { return std::nullopt; }
    bool create(const NewWindow&) override { return false; }
    bool set_title(std::string_view, std::string_view) override { return false; }
    bool navigate(std::string_view, std::string_view) override { return false; }
    bool run_script(std::string_view, std::string_view) override { return false; }
    bool unminimize(std::string_view) override { return false; }
    bool show(std::string_view) override { return false; }
    bool focus(std::string_view) override { return false; }
    bool request_close(std::string_view) override { return false; }
    bool destroy(std::string_view) override { return false; }
};

}  // namespace tallowbox::platform
