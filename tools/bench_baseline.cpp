// The benchmark's baseline: the least a WebKitGTK program needs to show the same embedded page.
// A window with a web view, the tallowbox:// scheme and nothing else (so the page runs without the
// bridge). Once the page has loaded it runs the script named by $TALLOWBOX_PROBE_SCRIPT, as the
// shell probe does, prints "probe-result: <JSON>" when the script has answered, and "probe-idle"
// after $TALLOWBOX_PROBE_LINGER_MS.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/embedded_assets.h"
#include "core/files/read_limited.h"
#include "shell/shell.h"

namespace {

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void on_answer(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    gchar* json = value ? jsc_value_to_json(value, 0) : nullptr;
    say(value ? std::string("probe-result: ") + (json ? json : "null") : "probe-error: the script failed");
    g_free(json);
    if (value) g_object_unref(value);
    const char* linger = std::getenv("TALLOWBOX_PROBE_LINGER_MS");
    g_timeout_add(
        linger ? static_cast<guint>(std::strtoul(linger, nullptr, 10)) : 0,
        [](gpointer) -> gboolean {
            say("probe-idle");
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    const auto* script = static_cast<const std::string*>(data);
    webkit_web_view_call_async_javascript_function(view, script->c_str(), static_cast<gssize>(script->size()), nullptr,
                                                   nullptr, nullptr, nullptr, on_answer, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const char* script_file = std::getenv("TALLOWBOX_PROBE_SCRIPT");
    if (!script_file) {
        std::fprintf(stderr, "usage: TALLOWBOX_PROBE_SCRIPT=<script file> tallowbox-bench-baseline\n");
        return 2;
    }
    auto script = tallowbox::read_file(script_file);
    if (!script) {
        std::fprintf(stderr, "cannot read %s\n", script_file);
        return 2;
    }
    if (!gtk_init_check(&argc, &argv)) return 101;
    const tallowbox::FrontendAssets assets = tallowbox::embedded_frontend_assets();
    WebKitWebContext* context = webkit_web_context_new();
    tallowbox::shell::register_app_scheme(context, assets);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1240, 820);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &*script);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tallowbox://localhost/index.html");
    gtk_main();
    return 0;
}
