/*
 * Creates the application's windows and keeps a record of each under its label. The constructor
 * prepares one web context, with its storage folders and custom scheme, which the web views share.
 * open_window fills in a record, builds the view and its window around it, and attaches the
 * behaviour before loading the page. When GTK destroys a window, forget_window clears the pointers
 * in its record and ends the event loop if no window is left, so a null window pointer marks a
 * closed window throughout.
 */
#include "shell/shell.h"

namespace tallowbox::shell {
namespace {

void set_default_icon(const WindowIconPixels& pixels) {
    // The pixbuf refers to these pixels without copying them, and GTK keeps the icon as its
    // default, so the array must stay alive as long as windows may use it. Each row is
    // kWindowIconSize pixels of four bytes, RGBA.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize,
                                               kWindowIconSize, kWindowIconSize * 4, nullptr, nullptr);
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
}

void paint_background(GtkWindow* window, WebKitWebView* view, webview::Colour colour) {
    // The view takes components from 0 to 1 and the CSS takes hex bytes: 51 becomes 0.2 here and
    // 33 below. Both are painted so that the window shows the same colour around the view and
    // before the page has drawn.
    const GdkRGBA rgba{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
    webkit_web_view_set_background_color(view, &rgba);
    char css[96];
    g_snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", colour.red, colour.green, colour.blue);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}  // namespace

Shell::Shell(const webview::AppContext& context, const std::filesystem::path& data_dir, bool development_build)
    : context_(context), development_build_(development_build) {
    // The page's storage lives with the application's data, so it survives restarts.
    const auto web_data = data_dir / "webview";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", (web_data / "data").c_str(),
                                                                     "base-cache-directory",
                                                                     (web_data / "cache").c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // Every page is served from memory; the web cache would only hold copies.
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(web_context_, *context.assets);
    set_default_icon(*context.default_icon);
}

Shell::~Shell() {
    for (auto& [label, window] : windows_) {
        if (!window->window) continue;
        // Destroying a window would otherwise call forget_window, which walks windows_ during this
        // loop and may call gtk_main_quit after the event loop has ended.
        g_signal_handlers_disconnect_by_data(window->window, this);
        gtk_widget_destroy(GTK_WIDGET(window->window));
    }
    g_object_unref(web_context_);
}

ShellWindow& Shell::open_main_window() { return open_window(context_.main_window, {}); }

ShellWindow& Shell::open_window(const webview::WindowConfig& config, WindowExtras extras) {
    auto owned = std::make_unique<ShellWindow>();
    // The record lives on the heap, so this reference and the pointers given to signal handlers
    // stay valid when its unique_ptr moves into the map or, later, into retired_.
    ShellWindow& shell_window = *owned;
    shell_window.label = std::string(config.label);
    shell_window.decorated = config.decorated;
    shell_window.allow_navigation = std::move(extras.allow_navigation);
    if (auto old = windows_.find(shell_window.label); old != windows_.end()) {
        retired_.push_back(std::move(old->second));
        windows_.erase(old);
    }
    windows_[shell_window.label] = std::move(owned);

    WebKitUserContentManager* content = make_bridge_content_manager(*this, shell_window);
    if (!extras.start_script.empty()) {
        WebKitUserScript* script = webkit_user_script_new(
            extras.start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    // The web context can only be set while the view is being constructed, hence g_object_new with
    // properties. The view takes its own reference to the content manager.
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", content, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, development_build_);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, std::string(config.title).c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    GdkGeometry minimum{};
    minimum.min_width = config.min_width;
    minimum.min_height = config.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_window_set_decorated(window, config.decorated);
    gtk_window_set_resizable(window, config.resizable);
    paint_background(window, view, config.background);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    shell_window.window = window;
    shell_window.view = view;
    // Needs the window and view pointers set just above. It runs before the load below, so the
    // first navigation already passes through the policy handler.
    attach_window_behaviour(*this, shell_window);
    g_signal_connect(
        window, "destroy",
        G_CALLBACK(+[](GtkWindow* gone, gpointer shell) { static_cast<Shell*>(shell)->forget_window(gone); }), this);

    webkit_web_view_load_uri(view, std::string(config.url).c_str());
    gtk_widget_show_all(GTK_WIDGET(window));
    return shell_window;
}

ShellWindow* Shell::find_window(std::string_view label) {
    auto it = windows_.find(label);
    // A closed window leaves its record behind with a null pointer, so finding the label alone
    // does not mean that the window exists.
    return it == windows_.end() || !it->second->window ? nullptr : it->second.get();
}

void Shell::focus_window(std::string_view label) {
    ShellWindow* found = find_window(label);
    if (!found) return;
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(found->window));
    // There is no GDK window before the widget is realised. Focusing an iconified window could
    // bring it back up, so it is left alone.
    if (!surface || (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED)) return;
    // Outside an event, as when another copy hands over, this time is GDK_CURRENT_TIME.
    gdk_window_focus(surface, gtk_get_current_event_time());
}

void Shell::forget_window(GtkWindow* window) {
    // The record stays: signal handlers of the dying web view may still look at it.
    bool any_left = false;
    // The whole map is walked because the loop both clears the matching record and looks for a
    // live one: with two windows open, closing the first leaves any_left true through the second,
    // and the event loop goes on.
    for (auto& [label, record] : windows_) {
        if (record->window == window) record->window = nullptr, record->view = nullptr;
        any_left = any_left || record->window;
    }
    if (!any_left) gtk_main_quit();
}

}  // namespace tallowbox::shell
