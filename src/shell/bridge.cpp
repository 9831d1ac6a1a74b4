// The page's road to the native side. Each message goes to the command host with the calling
// window's label and the page's origin, which checks it before anything of its arguments is read;
// application commands then go to the dispatcher (which runs them on its workers), the shell's own
// commands run here on the main thread. Every answer is delivered on the main thread.

#include <memory>
#include <string>

#include "core/logging.h"
#include "ipc/permissions.h"
#include "shell/shell.h"
#include "webview/bridge_protocol.h"
#include "webview/bridge_scripts.h"

namespace tallowbox::shell {
namespace {

// One message's way back to the page.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

struct Delivery {
    PendingReply pending;
    std::string text;
};

gboolean deliver(gpointer data) {
    auto* delivery = static_cast<Delivery*>(data);
    JSCValue* value = jsc_value_new_string(delivery->pending.context, delivery->text.c_str());
    webkit_script_message_reply_return_value(delivery->pending.reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(delivery->pending.reply);
    g_object_unref(delivery->pending.context);
    delete delivery;
    return G_SOURCE_REMOVE;
}

// Answers may come from any thread; each is handed to the main loop and sent from there.
ipc::Responder responder_for(WebKitScriptMessageReply* reply, JSCContext* context) {
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    return [pending = PendingReply{reply, context}](ipc::Answer answer) {
        auto* delivery = new Delivery{pending, webview::encode_bridge_reply(answer)};
        g_main_context_invoke(nullptr, deliver, delivery);
    };
}

struct BridgeBinding {
    Shell* shell;
    ShellWindow* window;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* binding = static_cast<BridgeBinding*>(data);
    ipc::Responder respond = responder_for(reply, jsc_value_get_context(message));
    if (!jsc_value_is_string(message) || !binding->window->view) {
        respond(ipc::refusal_answer("The request could not be read."));
        return TRUE;
    }
    // The page's text is read where it lies, without a copy: it may be megabytes.
    const std::unique_ptr<gchar, decltype(&g_free)> text(jsc_value_to_string(message), g_free);
    auto request = webview::split_bridge_request(text.get());
    if (!request) {
        respond(ipc::refusal_answer(std::move(request).error()));
        return TRUE;
    }
    ipc::CommandHost* commands = binding->shell->commands();
    if (!commands) {
        respond(ipc::refusal_answer(ipc::not_found_text(request->command)));
        return TRUE;
    }
    const gchar* page = webkit_web_view_get_uri(binding->window->view);
    const ipc::Caller caller{binding->window->label, ipc::page_origin_of(page ? page : "")};
    const std::string_view args_json = request->args_json;
    commands->call(
        caller, request->command, [args_json] { return webview::parse_payload(args_json); }, std::move(respond),
        [binding, args_json](std::string_view name, ipc::Responder reply) {
            run_shell_command(*binding->shell, *binding->window, name, webview::parse_shell_args(args_json),
                              std::move(reply));
        });
    return TRUE;
}

}  // namespace

WebKitUserContentManager* make_bridge_content_manager(Shell& shell, ShellWindow& window) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string world(webview::kBridgeWorld);
    const std::string handler(webview::kBridgeHandler);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), world.c_str());
    auto* binding = new BridgeBinding{&shell, &window};
    g_signal_connect_data(
        content, ("script-message-with-reply-received::" + handler).c_str(), G_CALLBACK(on_message), binding,
        [](gpointer data, GClosure*) { delete static_cast<BridgeBinding*>(data); }, GConnectFlags{});

    const std::string page_script(webview::page_bridge_script());
    const std::string relay(webview::relay_script());
    WebKitUserScript* in_page = webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    WebKitUserScript* in_world = webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                                  world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(content, in_page);
    webkit_user_content_manager_add_script(content, in_world);
    webkit_user_script_unref(in_page);
    webkit_user_script_unref(in_world);
    return content;
}

}  // namespace tallowbox::shell
