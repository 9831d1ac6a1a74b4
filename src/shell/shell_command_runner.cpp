// The shell's own commands: the current window's buttons and drag region, the native dialogs and
// the application's identity. They run on the main thread and answer through the responder.

#include <string>

#include "json/json.h"
#include "shell/shell.h"
#include "webview/shell_command_table.h"

namespace tallowbox::shell {
namespace {

using webview::ShellCommand;

ipc::Answer json_answer(const json::Value& value) { return ipc::value_answer(json::write_compact(value)); }

// A missing key and a value of another type both give an empty string, so callers cannot tell them
// from an empty text.
std::string text_arg(const json::Value& args, std::string_view key) {
    const json::Value* found = json::find_member(args, key);
    return found && found->is_string() ? found->string() : std::string();
}

// Only a JSON true counts; a missing key, the number 1 or the string "true" all give false.
bool flag_arg(const json::Value& args, std::string_view key) {
    const json::Value* found = json::find_member(args, key);
    return found && found->kind() == json::Value::Kind::Boolean && found->boolean();
}

// The picker answers later, from its own response.
struct PickerRequest {
    // Decides the shape of the answer, which is only built once the user has chosen.
    bool multiple;
    ipc::Responder respond;
};

// Sends the one answer to an open-dialog command and then releases what open_dialog allocated, the
// picker and the request. Cancelling or closing the picker leaves the answer as JSON null.
void on_picker_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* request = static_cast<PickerRequest*>(data);
    json::Value answer;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        json::Value::Array chosen;
        for (GSList* file = files; file; file = file->next) {
            chosen.emplace_back(static_cast<const char*>(file->data));
        }
        // The caller owns both the list and the strings in it, so both are freed.
        g_slist_free_full(files, g_free);
        // With multiple set, the answer is an array even for a single file; otherwise it is the
        // bare path. An accepted but empty selection stays null.
        if (!chosen.empty()) answer = request->multiple ? json::Value(std::move(chosen)) : std::move(chosen.front());
    }
    request->respond(json_answer(answer));
    g_object_unref(dialog);
    delete request;
}

void open_dialog(ShellWindow& window, const json::Value& args, ipc::Responder respond) {
    const json::Value* nested = json::find_member(args, "options");
    // The settings may sit in a nested "options" object or directly among the arguments; an
    // "options" value that is not an object is passed over.
    const json::Value& options = nested && nested->is_object() ? *nested : args;
    const bool directory = flag_arg(options, "directory");
    const bool multiple = flag_arg(options, "multiple");
    const std::string title = text_arg(options, "title");
    GtkFileChooserNative* picker = gtk_file_chooser_native_new(
        title.empty() ? nullptr : title.c_str(), window.window,
        directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(picker), multiple);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(picker), TRUE);
    // This function returns while the picker is still open, so the responder has to live on the
    // heap until on_picker_response deletes it.
    auto* request = new PickerRequest{multiple, std::move(respond)};
    g_signal_connect(picker, "response", G_CALLBACK(on_picker_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(picker));
}

void message_dialog(ShellWindow& window, const json::Value& args, ipc::Responder respond) {
    // The text goes in through "%s", so a percent sign in the page's message is shown as it is and
    // not read as a format.
    GtkWidget* box = gtk_message_dialog_new(
        window.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_INFO,
        GTK_BUTTONS_OK, "%s", text_arg(args, "message").c_str());
    const std::string title = text_arg(args, "title");
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    auto* pending = new ipc::Responder(std::move(respond));
    // OK answers true; any other response, such as closing the box, answers false. The reply is
    // used once and deleted, and the box is then destroyed because GTK does not close it by
    // itself.
    g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                         auto* reply = static_cast<ipc::Responder*>(data);
                         (*reply)(json_answer(response == GTK_RESPONSE_OK));
                         delete reply;
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                     }),
                     pending);
    gtk_widget_show(box);
}

// The page asks for the move by message, when the press event itself has passed, so the button,
// screen position and time that on_button_press saved are used to start it.
void start_dragging(ShellWindow& window) {
    const PointerPress& press = window.last_press;
    // Button 0 means that no press has been recorded for this window yet, so there is nothing to
    // drag with.
    if (press.button == 0) return;
    gtk_window_begin_move_drag(window.window, static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                               static_cast<gint>(press.y_root), press.time);
}

void toggle_maximize(GtkWindow* window) {
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

}  // namespace

// Carries out one named command and sees to its answer. Cases that end in break act on the window
// and share the null answer at the bottom. Cases with a value answer and return themselves, and
// the two dialogs take over the responder and answer when the user does. A name outside the table
// gets a refusal.
void run_shell_command(Shell& shell, ShellWindow& window, std::string_view name, const json::Value& args,
                       ipc::Responder respond) {
    auto command = webview::shell_command_for(name);
    if (!command) {
        respond(ipc::refusal_answer(webview::unsupported_text(name)));
        return;
    }
    const webview::AppContext& context = shell.context();
    switch (*command) {
        case ShellCommand::kMinimize: gtk_window_iconify(window.window); break;
        case ShellCommand::kToggleMaximize: toggle_maximize(window.window); break;
        case ShellCommand::kIsMaximized:
            // gboolean is an int; the cast makes the answer a JSON boolean rather than a number.
            respond(json_answer(static_cast<bool>(gtk_window_is_maximized(window.window))));
            return;
        // This only queues the close request, so the window still exists when the answer below is
        // sent.
        case ShellCommand::kClose: gtk_window_close(window.window); break;
        case ShellCommand::kStartDragging: start_dragging(window); break;
        case ShellCommand::kSetFocus: shell.focus_window(window.label); break;
        case ShellCommand::kSetTitle: gtk_window_set_title(window.window, text_arg(args, "value").c_str()); break;
        case ShellCommand::kShow: gtk_widget_show(GTK_WIDGET(window.window)); break;
        case ShellCommand::kOpenDialog: open_dialog(window, args, std::move(respond)); return;
        case ShellCommand::kMessageDialog: message_dialog(window, args, std::move(respond)); return;
        case ShellCommand::kAppVersion: respond(json_answer(std::string(context.version))); return;
        case ShellCommand::kAppName: respond(json_answer(std::string(context.product_name))); return;
        case ShellCommand::kAppIdentifier: respond(json_answer(std::string(context.identifier))); return;
    }
    // Reached only by the cases that left the responder untouched; a case that answers or moves it
    // away must return before this, or the command would be answered twice or through an emptied
    // responder.
    respond(json_answer(nullptr));
}

}  // namespace tallowbox::shell
