/*
 * Keeps windows in a map and logs requests as text, in call order. Apart from create, the requests
 * go through act, which logs, looks up the label and applies an optional change under the mutex;
 * exists and url only read and are not logged.
 */
#include "support/fake_windows.h"

namespace tallowbox::testing {

bool FakeWindows::exists(std::string_view label) {
    std::lock_guard lock(mutex_);
    return windows.find(label) != windows.end();
}

std::optional<std::string> FakeWindows::url(std::string_view label) {
    std::lock_guard lock(mutex_);
    auto found = windows.find(label);
    if (found == windows.end()) return std::nullopt;
    return found->second.url;
}

bool FakeWindows::create(const platform::NewWindow& window) {
    std::lock_guard lock(mutex_);
    requests_.push_back("create:" + window.label + ":" + window.page);
    // The request is already logged, so a refused or duplicate create still shows in requests.
    if (create_fails || windows.find(window.label) != windows.end()) return false;
    windows[window.label] = Window{page_shown_after_create.value_or(""), window.title, window};
    return true;
}

// The change runs with the mutex held, so it must not call back into this object.
bool FakeWindows::act(std::string request, std::string_view label, const std::function<void(Window&)>& change) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
    auto found = windows.find(label);
    if (found == windows.end()) return false;
    if (change) change(found->second);
    return true;
}

bool FakeWindows::set_title(std::string_view label, std::string_view title) {
    return act("title:" + std::string(label) + ":" + std::string(title), label,
               [&](Window& window) { window.title = title; });
}

bool FakeWindows::navigate(std::string_view label, std::string_view url) {
    return act("navigate:" + std::string(label) + ":" + std::string(url), label, [&](Window& window) {
        // With navigation_loads off, the call still succeeds but the window keeps its old address.
        if (navigation_loads) window.url = url;
    });
}

bool FakeWindows::run_script(std::string_view label, std::string_view script) {
    return act("script:" + std::string(label) + ":" + std::string(script), label, nullptr);
}

bool FakeWindows::unminimize(std::string_view label) { return act("unminimize:" + std::string(label), label, nullptr); }
bool FakeWindows::show(std::string_view label) { return act("show:" + std::string(label), label, nullptr); }
bool FakeWindows::focus(std::string_view label) { return act("focus:" + std::string(label), label, nullptr); }

bool FakeWindows::request_close(std::string_view label) {
    // act takes and releases the mutex itself, so it must finish before the lock below. With
    // close_removes off, the result is still true though the window stays.
    bool closed = act("close:" + std::string(label), label, nullptr);
    std::lock_guard lock(mutex_);
    if (closed && close_removes) windows.erase(windows.find(label));
    return closed;
}

bool FakeWindows::destroy(std::string_view label) {
    bool destroyed = act("destroy:" + std::string(label), label, nullptr);
    std::lock_guard lock(mutex_);
    // Unlike request_close, this removes a known window whatever close_removes says.
    if (destroyed) windows.erase(windows.find(label));
    return destroyed;
}

std::vector<std::string> FakeWindows::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace tallowbox::testing
