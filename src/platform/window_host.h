#pragma once
// The application's windows as command bodies see them: looked up by label, asked to do one thing
// at a time. The shell answers on its event loop; a body never holds a window between calls.
// Requests report only whether they were carried out: callers decide which failures matter.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Windows as records, with every request written down in order ("title:valheim-session:...").
// A test decides what a created window shows and whether a close request removes it. Requests
// may come from any thread; the public fields are for the test while no request runs.
class FakeWindows final : public WindowHost {
public:
    struct Window {
        std::string url;
        std::string title;
        NewWindow created;
    };
    std::map<std::string, Window, std::less<>> windows;
    std::optional<std::string> page_shown_after_create;  // the url of a new window; blank when unset
    bool navigation_loads = true;  // false: a window keeps its address whatever it is sent to
    bool close_removes = true;
    bool create_fails = false;

    bool exists(std::string_view label) override;
    std::optional<std::string> url(std::string_view label) override;
    bool create(const NewWindow& window) override;
    bool set_title(std::string_view label, std::string_view title) override;
    bool navigate(std::string_view label, std::string_view url) override;
    bool run_script(std::string_view label, std::string_view script) override;
    bool unminimize(std::string_view label) override;
    bool show(std::string_view label) override;
    bool focus(std::string_view label) override;
    bool request_close(std::string_view label) override;
    bool destroy(std::string_view label) override;
    std::vector<std::string> requests() const;

private:
    bool act(std::string request, std::string_view label, const std::function<void(Window&)>& change);
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace tallowbox::platform
