/*
 * Runs a test script in a window's page and reports the outcome as one line on standard output.
 * start_probe hooks the web view's load signal and arms a deadline; the first finished load
 * launches the script, and on_result turns its value or error into the line that finish prints.
 * All of this after start_probe happens in GTK callbacks, so the event loop must be running for an
 * answer to appear.
 */
#include "shell/probe.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "core/files/read_limited.h"

namespace tallowbox::shell {
namespace {

constexpr guint kProbeDeadlineSeconds = 150;

struct Probe {
    std::string script;
    bool started = false;
};

void print_line(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Standard output to a pipe is block-buffered; without the flush a waiting reader would see
    // nothing until the program ends.
    std::fflush(stdout);
}

// Ends the program, or with $TALLOWBOX_PROBE_LINGER_MS set first stays idle that long and says
// "probe-idle" (a benchmark reads the memory then and ends the program itself).
void finish(const std::string& line) {
    print_line(line);
    const char* linger = std::getenv("TALLOWBOX_PROBE_LINGER_MS");
    if (!linger) {
        gtk_main_quit();
        return;
    }
    g_timeout_add(
        static_cast<guint>(std::strtoul(linger, nullptr, 10)),
        [](gpointer) -> gboolean {
            print_line("probe-idle");
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void on_result(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!value) {
        finish(std::string("probe-error: ") + error->message);
        g_error_free(error);
        return;
    }
    // Indent 0 keeps the JSON on one line. A value with no JSON form, such as undefined, comes
    // back as a null pointer and is reported as null.
    gchar* json = jsc_value_to_json(value, 0);
    finish(std::string("probe-result: ") + (json ? json : "null"));
    g_free(json);
    g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    // A reload finishes loading again; the flag keeps the script to a single run.
    if (event != WEBKIT_LOAD_FINISHED || probe->started) return;
    probe->started = true;
    webkit_web_view_call_async_javascript_function(view, probe->script.c_str(),
                                                   static_cast<gssize>(probe->script.size()), nullptr, nullptr, nullptr,
                                                   nullptr, on_result, nullptr);
}

// $TALLOWBOX_PROBE_WINDOW_SIZE ("1024x640") gives the window another size than its own, as on a
// smaller screen; anything else leaves it as it opened.
void apply_window_size(GtkWindow* window) {
    const char* size = std::getenv("TALLOWBOX_PROBE_WINDOW_SIZE");
    if (!size) return;
    const char* end = size + std::strlen(size);
    int width = 0;
    int height = 0;
    auto [rest, width_error] = std::from_chars(size, end, width);
    // from_chars stops at the first character that is not part of the number: "1024x640" leaves
    // rest at the x, and the second call must then reach the very end, so "1024x640px" is ignored.
    if (width_error != std::errc{} || rest == end || *rest != 'x') return;
    auto [last, height_error] = std::from_chars(rest + 1, end, height);
    if (height_error != std::errc{} || last != end || width <= 0 || height <= 0) return;
    gtk_window_resize(window, width, height);
}

}  // namespace

void start_probe(Shell&, ShellWindow& window) {
    const char* script_file = std::getenv("TALLOWBOX_PROBE_SCRIPT");
    if (!script_file) return;
    apply_window_size(window.window);
    auto script = read_file(script_file);
    if (!script) {
        std::fprintf(stderr, "probe: cannot read %s\n", script_file);
        std::exit(2);
    }
    auto* probe = new Probe{std::move(*script)};
    // The signal closure owns the probe and deletes it when the handler goes away with the view.
    g_signal_connect_data(
        window.view, "load-changed", G_CALLBACK(on_load_changed), probe,
        [](gpointer data, GClosure*) { delete static_cast<Probe*>(data); }, GConnectFlags{});
    // The clock starts here, before the page has loaded, so the 150 seconds cover loading as well
    // as the script.
    g_timeout_add_seconds(
        kProbeDeadlineSeconds,
        [](gpointer) -> gboolean {
            print_line("probe-error: the page did not answer in time");
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

}  // namespace tallowbox::shell
