// The benchmark's baseline: the least a WebKitGTK program needs to show the same embedded page.
// A window with a web view, the tallowbox:// scheme and nothing else. Prints "probe-result" once
// the page has loaded and answered a script, and "probe-idle" after $TALLOWBOX_PROBE_LINGER_MS.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "assets/embedded_assets.h"
#include "shell/shell.h"

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void on_answer(GObject* view, GAsyncResult* result, gpointer) {
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (value) g_object_unref(value);
    say("probe-result: 1");
    const char* linger = std::getenv("TALLOWBOX_PROBE_LINGER_MS");
    g_timeout_add(linger ? static_cast<guint>(std::strtoul(linger, nullptr, 10)) : 0, [](gpointer) -> gboolean {
        say("probe-idle");
        return G_SOURCE_REMOVE;
    }, nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    webkit_web_view_call_async_javascript_function(view, "return 1", -1, nullptr, nullptr, nullptr, nullptr, on_answer,
                                                   nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 101;
    const tallowbox::FrontendAssets assets = tallowbox::embedded_frontend_assets();
    WebKitWebContext* context = webkit_web_context_new();
    tallowbox::shell::register_app_scheme(context, assets);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1240, 820);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tallowbox://localhost/index.html");
    gtk_main();
    return 0;
}
