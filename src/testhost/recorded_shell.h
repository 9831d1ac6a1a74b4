#pragma once
// The test host's stand-in for the shell's native side. The page's window commands are written
// down instead of carried out and answered as the shell would answer them (is_maximized reports a
// flag that the toggles flip), the folder picker answers from a queue a test fills, and the window
// requests of command bodies (the live session window) are written down in the same list and
// kept as records, so that a window a body opened exists until it is closed. It also stands in
// for the system opener: what a body asks to open is written down in the same list (window
// "system", "host:open_folder" with the path, "host:open_url" with the address), never opened.
//
// Calls arrive from any thread.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/answer.h"
#include "json/value.h"
#include "platform/opener.h"
#include "platform/window_host.h"

namespace tallowbox::testhost {

class RecordedShell final : public platform::WindowHost, public platform::SystemOpener {
public:
    // One of the shell's own commands ("plugin:<plugin>|<command>") that the permission table
    // allowed for `window`; anything the shell does not carry out gets its plain-text refusal.
    ipc::Answer run(std::string_view window, std::string_view name, const json::Value& args);

    // The next answers of the folder picker, in order: a path, or nothing for a cancelled picker.
    // An empty queue answers as cancelled.
    void queue_picks(const std::vector<std::optional<std::string>>& picks);

    // Every recorded call so far: [{"window": label, "cmd": name, "args": {...}}, ...]. The
    // page's calls keep their names ("plugin:window|minimize"); requests of command bodies are
    // named "host:" + the request ("host:create" with the page and title, "host:request_close" ...).
    std::string calls_json() const;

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

    Result<void, std::string> open_folder(const std::filesystem::path& folder) const override;
    Result<void, std::string> open_url(const std::string& url) const override;

private:
    struct Call {
        std::string window;
        std::string cmd;
        json::Value args;
    };
    // Records a request of a command body; true when the window exists.
    bool host_request(std::string_view label, std::string_view request,
                      json::Value args = json::Value(json::Value::Object{}));
    void record(std::string_view window, std::string_view cmd, json::Value args) const;

    mutable std::mutex mutex_;
    mutable std::vector<Call> calls_;
    std::set<std::string, std::less<>> maximized_;
    std::deque<std::optional<std::string>> picks_;
    std::map<std::string, std::string, std::less<>> open_windows_;  // opened by command bodies: label -> url
};

}  // namespace tallowbox::testhost
