#pragma once
// Windows as records, for tests of the commands that drive them.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_host.h"

namespace tallowbox::testing {

// Windows as records, with every request written down in order ("title:valheim-session:...").
// A test decides what a created window shows and whether a close request removes it. Requests
// may come from any thread; the public fields are for the test while no request runs.
class FakeWindows final : public platform::WindowHost {
public:
    struct Window {
        std::string url;
        std::string title;
        platform::NewWindow created;
    };
    std::map<std::string, Window, std::less<>> windows;
    std::optional<std::string> page_shown_after_create;  // the url of a new window; blank when unset
    bool navigation_loads = true;                        // false: a window keeps its address whatever it is sent to
    bool close_removes = true;
    bool create_fails = false;

    bool exists(std::string_view label) override;
    std::optional<std::string> url(std::string_view label) override;
    bool create(const platform::NewWindow& window) override;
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

}  // namespace tallowbox::testing
