// The application's windows for command bodies. Bodies run on worker threads and GTK only on its
// main thread, so every request is carried to the main loop and waited for there.

#include <future>
#include <optional>
#include <string>

#include "shell/shell.h"
#include "shell/gtk_window_host.h"
#include "webview/app_context.h"

namespace tallowbox::shell {
// Only a reference is kept, so the shell must outlive this host.
GtkWindowHost::GtkWindowHost(Shell& shell) : shell_(shell) {}

// Runs `work` for a caller on any thread and returns its answer, or `refused` once the host is
// closed. A worker thread blocks until the main loop has run the work, so lambdas passed in may
// capture the caller's locals by reference.
template <class F>
auto GtkWindowHost::on_main_thread(F work, decltype(work()) refused) -> decltype(work()) {
    using T = decltype(work());
    // The main thread must not queue and wait, as it would be waiting for itself to run the work.
    if (g_main_context_is_owner(g_main_context_default())) return closed_ ? refused : work();
    struct Call {
        F work;
        std::promise<T> result;
    };
    // The loop gets the address of this local; it stays valid because the function waits for the
    // result before returning.
    Call call{std::move(work), {}};
    auto future = call.result.get_future();
    {
        // The check and the hand-over share one lock with close(), so a request is either queued
        // before the flag is set, and then drained, or refused. Between two separate steps,
        // close() could finish draining and leave this thread waiting forever.
        std::lock_guard lock(mutex_);
        if (closed_) return refused;
        g_main_context_invoke(
            nullptr,
            [](gpointer data) -> gboolean {
                auto* pending = static_cast<Call*>(data);
                // Once the value is set the waiting thread may return and end the life of `call`,
                // so `pending` must not be used afterwards.
                pending->result.set_value(pending->work());
                return G_SOURCE_REMOVE;
            },
            &call);
    }
    // The wait is outside the lock, so other workers can queue requests and close() can proceed.
    return future.get();
}

void GtkWindowHost::close() {
    {
        // The lock ends before the draining loop, so a worker arriving meanwhile is refused at
        // once.
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // Requests already handed to the loop still run, so no body is left waiting for an answer.
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

template <class F>
bool GtkWindowHost::with_window(std::string_view label, F request) {
    // False means either that no window has this label or that the host is closed.
    return on_main_thread(
        [&] {
            // Lookup and use happen in one piece of main-loop work, so the window cannot be
            // destroyed between them.
            ShellWindow* window = shell_.find_window(label);
            if (!window) return false;
            request(*window);
            return true;
        },
        false);
}

bool GtkWindowHost::exists(std::string_view label) {
    return on_main_thread([&] { return shell_.find_window(label) != nullptr; }, false);
}

std::optional<std::string> GtkWindowHost::url(std::string_view label) {
    return on_main_thread(
        [&]() -> std::optional<std::string> {
            ShellWindow* window = shell_.find_window(label);
            if (!window) return std::nullopt;
            const gchar* uri = webkit_web_view_get_uri(window->view);
            // The text belongs to the web view and is copied before the worker goes on. An empty
            // string means a window with no address yet, while nullopt means no window.
            return std::string(uri ? uri : "");
        },
        std::nullopt);
}

bool GtkWindowHost::create(const platform::NewWindow& new_window) {
    return on_main_thread(
        [&] {
            // Checked in the same piece of work that opens the window, so of two requests for one
            // label the second gets false.
            if (shell_.find_window(new_window.label)) return false;
            // The slash is added here, so `page` comes without a leading one: "index.html" ends up
            // as "://localhost/index.html" after the scheme.
            const std::string url = std::string(webview::kAppScheme) + "://localhost/" + new_window.page;
            const webview::WindowConfig config{
                .label = new_window.label,
                .url = url,
                .title = new_window.title,
                .width = new_window.width,
                .height = new_window.height,
                .min_width = new_window.min_width,
                .min_height = new_window.min_height,
                .background = webview::colour_of(new_window.background),
                .decorated = new_window.decorated,
                .resizable = true,
            };
            shell_.open_window(config, WindowExtras{new_window.start_script, new_window.allow_navigation});
            return true;
        },
        false);
}

bool GtkWindowHost::set_title(std::string_view label, std::string_view title) {
    // A string_view need not end in a null character, which GTK's C interface requires, hence the
    // temporary string.
    return with_window(label, [&](ShellWindow& w) { gtk_window_set_title(w.window, std::string(title).c_str()); });
}

bool GtkWindowHost::navigate(std::string_view label, std::string_view url) {
    // True says the load was started, not that the page arrived.
    return with_window(label, [&](ShellWindow& w) { webkit_web_view_load_uri(w.view, std::string(url).c_str()); });
}

bool GtkWindowHost::run_script(std::string_view label, std::string_view script) {
    return with_window(label, [&](ShellWindow& w) {
        // The length is passed along, so the script needs no terminator. With no callback given, a
        // script's result or error goes unreported.
        webkit_web_view_evaluate_javascript(w.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
}

bool GtkWindowHost::unminimize(std::string_view label) {
    return with_window(label, [](ShellWindow& w) { gtk_window_deiconify(w.window); });
}

bool GtkWindowHost::show(std::string_view label) {
    return with_window(label, [](ShellWindow& w) { gtk_widget_show_all(GTK_WIDGET(w.window)); });
}

bool GtkWindowHost::focus(std::string_view label) {
    return with_window(label, [](ShellWindow& w) { gtk_window_present(w.window); });
}

bool GtkWindowHost::request_close(std::string_view label) {
    // Acts like the user's close button, so a handler of the window may still keep it open;
    // destroy() does not ask.
    return with_window(label, [](ShellWindow& w) { gtk_window_close(w.window); });
}

bool GtkWindowHost::destroy(std::string_view label) {
    return with_window(label, [](ShellWindow& w) { gtk_widget_destroy(GTK_WIDGET(w.window)); });
}

}  // namespace tallowbox::shell
