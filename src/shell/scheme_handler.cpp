// Serves the embedded files on tallowbox://localhost/. Every request decompresses its file anew;
// nothing is cached. No content security policy header is sent.

#include <string>

#include "assets/asset_serving.h"
#include "shell/shell.h"

namespace tallowbox::shell {
namespace {

// Answers a request from memory. The body moves into a heap string because WebKit may read the
// stream after this function has returned; the GBytes wraps that string without copying and
// deletes it once the last reference is dropped.
void finish(WebKitURISchemeRequest* request, int status, std::string content_type, std::string body) {
    auto* bytes = new std::string(std::move(body));
    const gsize size = bytes->size();
    GBytes* shared = g_bytes_new_with_free_func(
        bytes->data(), size, [](gpointer data) { delete static_cast<std::string*>(data); }, bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(shared);
    // The stream now holds its own reference to the bytes, as the response later does to the
    // stream, so each local reference can be dropped.
    g_bytes_unref(shared);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& assets = *static_cast<const FrontendAssets*>(user_data);
    const gchar* path = webkit_uri_scheme_request_get_path(request);
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    // Only the application's own host is served.
    const std::string_view address = uri ? uri : "";
    if (!address.starts_with("tallowbox://localhost/") && address != "tallowbox://localhost") {
        finish(request, 404, "text/plain", "Not Found");
        return;
    }
    auto served = serve_asset(assets, path ? path : "/");
    if (!served) {
        finish(request, 404, "text/plain", "Not Found");
        return;
    }
    finish(request, 200, std::move(served->content_type), std::move(served->body));
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const FrontendAssets& assets) {
    // WebKit keeps only the pointer and hands it to serve with each request, so the assets must
    // outlive the context. The cast merely fits the gpointer parameter; serve reads them as const
    // again.
    webkit_web_context_register_uri_scheme(context, "tallowbox", serve, const_cast<FrontendAssets*>(&assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Lets WebKit treat the scheme like https when it checks for mixed content.
    webkit_security_manager_register_uri_scheme_as_secure(security, "tallowbox");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tallowbox");
}

}  // namespace tallowbox::shell
