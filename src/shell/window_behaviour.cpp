// What a window does on its own: it keeps its page on the application's origin, sends permitted
// outside links to the system browser, opens no windows for the page, shows the page's alert and
// confirm boxes as native message boxes, and, having no system frame, resizes from its edges.

#include <array>
#include <optional>
#include <string>

#include "auth/external_link.h"
#include "core/logging.h"
#include "shell/shell.h"
#include "webview/navigation.h"

namespace tallowbox::shell {
namespace {

// Width in pixels of the strip along each edge of the view that resizes the window.
constexpr int kResizeBorder = 6;

// What the signal handlers of one view share. It points at the record and not at the GtkWindow, so
// handlers notice when forget_window has set the window pointer to null.
struct Binding {
    Shell* shell;
    ShellWindow* window;
};

// Finds the edge or corner under a point, or nothing for the inside and for windows that are
// maximised or not resizable. In a window 800 wide, x below 6 is the left edge and x from 794 the
// right.
std::optional<GdkWindowEdge> edge_at(GtkWindow* window, double x, double y) {
    if (gtk_window_is_maximized(window) || !gtk_window_get_resizable(window)) return std::nullopt;
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(window));
    const int height = gtk_widget_get_allocated_height(GTK_WIDGET(window));
    const bool left = x < kResizeBorder, right = x >= width - kResizeBorder;
    const bool top = y < kResizeBorder, bottom = y >= height - kResizeBorder;
    // Corners come first, since a point in a corner also satisfies the tests for both of its
    // single edges.
    if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
    if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
    if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (top) return GDK_WINDOW_EDGE_NORTH;
    if (bottom) return GDK_WINDOW_EDGE_SOUTH;
    if (left) return GDK_WINDOW_EDGE_WEST;
    if (right) return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

const char* cursor_name(GdkWindowEdge edge) {
    // The order follows the values of GdkWindowEdge, from north-west as 0 to south-east as 7,
    // because the edge is used directly as the index.
    static constexpr std::array<const char*, 8> kNames{"nw-resize", "n-resize",  "ne-resize", "w-resize",
                                                       "e-resize",  "sw-resize", "s-resize",  "se-resize"};
    return kNames[static_cast<std::size_t>(edge)];
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    ShellWindow& window = *binding->window;
    // A double click also sends GDK_2BUTTON_PRESS, which is skipped here because its plain presses
    // have already arrived. The window pointer is null while a closed window's view is still going
    // away.
    if (event->type != GDK_BUTTON_PRESS || !window.window) return FALSE;
    // Saved before the checks below, so that start_dragging has a press to work with for any
    // button and for decorated windows as well.
    window.last_press = PointerPress{event->button, event->x_root, event->y_root, event->time};
    if (event->button != GDK_BUTTON_PRIMARY || window.decorated) return FALSE;
    if (auto edge = edge_at(window.window, event->x, event->y)) {
        gtk_window_begin_resize_drag(window.window, *edge, static_cast<gint>(event->button),
                                     static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
        // TRUE stops the event here, so the page does not also see a click on its border.
        return TRUE;
    }
    return FALSE;
}

gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    if (!binding->window->window) return FALSE;
    auto edge = edge_at(binding->window->window, event->x, event->y);
    // Only a marker: the stored value is the integer TRUE in pointer form, so it may be compared
    // with null but must not be dereferenced.
    auto* was_on_edge = static_cast<gboolean*>(g_object_get_data(G_OBJECT(widget), "tallowbox-on-edge"));
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (edge) {
        GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(surface), cursor_name(*edge));
        gdk_window_set_cursor(surface, cursor);
        // The GDK window holds its own reference to the cursor. The name lookup can return null
        // when the theme lacks the cursor, and null simply sets the default one.
        if (cursor) g_object_unref(cursor);
        if (!was_on_edge) g_object_set_data(G_OBJECT(widget), "tallowbox-on-edge", GINT_TO_POINTER(TRUE));
        return TRUE;
    }
    // The cursor is reset only on the step from edge to inside. Doing so on every motion would
    // keep overriding the cursor that the page has set.
    if (was_on_edge) {
        // Back over the page: the page's own cursor takes over again with its next change.
        gdk_window_set_cursor(surface, nullptr);
        g_object_set_data(G_OBJECT(widget), "tallowbox-on-edge", nullptr);
    }
    return FALSE;
}

std::string request_uri(WebKitURIRequest* request) {
    const gchar* uri = webkit_uri_request_get_uri(request);
    return uri ? uri : "";
}

// Drops the navigation, handing it to the system browser when the verdict says so.
gboolean apply_verdict(WebKitPolicyDecision* decision, webview::NavigationVerdict verdict, const std::string& url) {
    // FALSE leaves the decision to WebKit's default handling, while TRUE tells it that the
    // decision has been made here.
    if (verdict == webview::NavigationVerdict::kLoad) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (verdict == webview::NavigationVerdict::kOpenExternally) {
        auto opened = auth::open_external_link(url);
        // Only a failure to start the opener is logged; other refusals of the link pass silently.
        // The message leaves out the address.
        if (!opened && opened.error() == auth::ExternalLinkFailure::kOpenerFailed) {
            log::warn(log::kMain, "Could not open a link in the system browser.");
        }
    }
    return TRUE;
}

webview::NavigationRequest navigation_request(WebKitPolicyDecisionType type, WebKitNavigationAction* action) {
    // Tested first because a clicked link that asks for a new window is also of the link type, and
    // it must count as a new window.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return webview::NavigationRequest::kNewWindow;
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        return webview::NavigationRequest::kLinkClick;
    }
    return webview::NavigationRequest::kOtherLoad;
}

// Asked by WebKit before a navigation, before a new window, and again when a response arrives.
// Each case is reduced to a request kind and a URL for decide_navigation, together with the
// window's own rule, and apply_verdict carries out the result.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    const ShellWindow& window = *binding->window;
    const bool development = binding->shell->development_build();
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        // Images, scripts and frames inside the page also produce responses; these go to the
        // default handling, and only the page itself is judged again.
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
        const std::string url = request_uri(webkit_response_policy_decision_get_request(response));
        return apply_verdict(decision,
                             webview::decide_navigation(webview::NavigationRequest::kMainFrameResponse, url,
                                                        window.allow_navigation, development),
                             url);
    }
    // This cast holds for both remaining types, navigation and new window; a response decision is
    // of another class and has returned above.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string url = request_uri(webkit_navigation_action_get_request(action));
    return apply_verdict(
        decision,
        webview::decide_navigation(navigation_request(type, action), url, window.allow_navigation, development), url);
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    // Other kinds, such as prompts, are left to WebKit's own dialogs.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* box = gtk_message_dialog_new(
        binding->window->window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
        webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(binding->window->window));
    // Runs a nested event loop until the user answers. The page's script waits meanwhile, and the
    // result can be set before this handler returns.
    const gint response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Only a confirm dialog takes a result; Cancel and closing the box both count as no.
    if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
    return TRUE;
}

}  // namespace

// Connects the handlers of one view. They share a single binding, which is owned by the
// button-press closure alone, so that handler must stay connected for as long as the others. Both
// the shell and the window record must outlive the view.
void attach_window_behaviour(Shell& shell, ShellWindow& window) {
    auto* binding = new Binding{&shell, &window};
    GtkWidget* view = GTK_WIDGET(window.view);
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect_data(
        view, "button-press-event", G_CALLBACK(on_button_press), binding,
        [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); }, GConnectFlags{});
    // A window with a system frame is resized by that frame, so its pointer motion needs no
    // watching.
    if (!window.decorated) g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), binding);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), binding);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), binding);
}

}  // namespace tallowbox::shell
