#pragma once
// The GTK side of the application: windows with their web views, the page's origin, the bridge.
// Everything here runs on the GTK main thread; command bodies never do (the dispatcher runs them
// on its workers and the answers come back here).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/command_host.h"
#include "json/value.h"
#include "webview/app_context.h"

namespace tallowbox::shell {

// The last pointer press on a window's page, which starts a move when the page asks for one.
struct PointerPress {
    guint button = 0;
    gdouble x_root = 0;
    gdouble y_root = 0;
    guint32 time = 0;
};

struct ShellWindow {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    PointerPress last_press;
    bool decorated = false;  // a system frame: the page has no edges to resize from
    // The window's own rule for where its page may go; unset: the main window's rule.
    std::function<bool(std::string_view url)> allow_navigation;
};

// What a new window is made of besides its fixed configuration.
struct WindowExtras {
    std::string start_script;  // runs at the start of every page load, before the page's own
    std::function<bool(std::string_view url)> allow_navigation;
};

class Shell {
public:
    Shell(const webview::AppContext& context, const std::filesystem::path& data_dir, bool development_build);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Before any window: where application commands go.
    void set_commands(ipc::CommandHost* commands) { commands_ = commands; }

    ShellWindow& open_main_window();
    // Builds and shows a window; a window with the same label must not exist.
    ShellWindow& open_window(const webview::WindowConfig& config, WindowExtras extras);
    ShellWindow* find_window(std::string_view label);
    // Gives the window the input focus, leaving a minimised window minimised.
    void focus_window(std::string_view label);

    const webview::AppContext& context() const { return context_; }
    bool development_build() const { return development_build_; }
    WebKitWebContext* web_context() const { return web_context_; }
    ipc::CommandHost* commands() const { return commands_; }

    // Called when a window is gone; the event loop ends with the last one.
    void forget_window(GtkWindow* window);

private:
    const webview::AppContext& context_;
    const bool development_build_;
    WebKitWebContext* web_context_ = nullptr;
    ipc::CommandHost* commands_ = nullptr;
    std::map<std::string, std::unique_ptr<ShellWindow>, std::less<>> windows_;
    // Records of closed windows that a label was reused for: handlers of their dying web views
    // may still look at them, so they live as long as the shell.
    std::vector<std::unique_ptr<ShellWindow>> retired_;
};

// The custom scheme that serves the embedded files, registered on the web context.
void register_app_scheme(WebKitWebContext* context, const FrontendAssets& assets);

// The bridge scripts and the message handler of one window's page.
WebKitUserContentManager* make_bridge_content_manager(Shell& shell, ShellWindow& window);

// Navigation limits, external links, dropped files, page dialogs, edge resizing.
void attach_window_behaviour(Shell& shell, ShellWindow& window);

// Runs one of the shell's own commands for the calling window and answers through `respond`.
void run_shell_command(Shell& shell, ShellWindow& window, std::string_view name, const json::Value& args,
                       ipc::Responder respond);

}  // namespace tallowbox::shell
