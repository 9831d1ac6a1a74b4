#pragma once
// The shell's answer to the window requests of command bodies (platform/window_host.h).

#include <mutex>

#include "platform/window_host.h"

namespace tallowbox::shell {

class Shell;
struct ShellWindow;

class GtkWindowHost final : public platform::WindowHost {
public:
    explicit GtkWindowHost(Shell& shell);
    // Once the event loop has ended: requests still queued run, later ones are refused.
    void close();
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

private:
    template <class F>
    auto on_main_thread(F work, decltype(work()) refused) -> decltype(work());
    template <class F>
    bool with_window(std::string_view label, F request);
    Shell& shell_;
    std::mutex mutex_;
    bool closed_ = false;  // under mutex_
};

}  // namespace tallowbox::shell
