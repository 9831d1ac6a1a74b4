#include "testhost/http_routes.h"

#include <memory>
#include <utility>
#include <vector>

#include "assets/asset_serving.h"
#include "json/json.h"
#include "testhost/invoke.h"
#include "testhost/test_bridge.h"

namespace tallowbox::testhost {
namespace {

constexpr char kJson[] = "application/json";

bool addressed_to_us(const httplib::Request& request, int port) {
    const std::string suffix = ":" + std::to_string(port);
    const std::string host = request.get_header_value("Host");
    const bool our_host = host == "127.0.0.1" + suffix || host == "localhost" + suffix;
    if (!request.has_header("Origin")) return our_host;
    const std::string origin = request.get_header_value("Origin");
    return our_host && origin == "http://" + host;
}

// A page file goes out sized and uncompressed, as /invoke answers do: given as plain content, it
// would be compressed at Brotli's slowest level for every client that accepts it, a second or
// more of each page load.
void send_whole(httplib::Response& response, std::string body, const std::string& content_type) {
    auto kept = std::make_shared<const std::string>(std::move(body));
    response.set_content_provider(kept->size(), content_type,
                                  [kept](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      return sink.write(kept->data() + offset, kept->size() - offset);
                                  });
}

// The request target's path as sent, before any decoding: the lookup decodes it itself.
std::string raw_path(const std::string& target) { return target.substr(0, target.find_first_of("?#")); }

void serve_page_file(const TestHostParts& parts, const httplib::Request& request, httplib::Response& response) {
    auto served = serve_asset(parts.assets, raw_path(request.target));
    if (!served) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
        return;
    }
    if (served->content_type == "text/html") {
        const auto script = test_bridge_script(window_for_document(served->path), parts.page_settings);
        served->body = inject_script(served->body, script);
    }
    send_whole(response, std::move(served->body), served->content_type);
}

void queue_picks(RecordedShell& shell, const httplib::Request& request, httplib::Response& response) {
    auto picks = json::read_text<std::vector<std::optional<std::string>>>(request.body);
    if (!picks) {
        response.status = 400;
        response.set_content("expected a JSON list of paths or nulls: " + picks.error().message, "text/plain");
        return;
    }
    shell.queue_picks(*picks);
    response.status = 204;
}

}  // namespace

void add_routes(httplib::Server& server, const TestHostParts& parts, int port) {
    server.set_pre_routing_handler([port](const httplib::Request& request, httplib::Response& response) {
        if (addressed_to_us(request, port)) return httplib::Server::HandlerResponse::Unhandled;
        response.status = 403;
        response.set_content("Forbidden", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Post("/invoke", [&parts](const httplib::Request& request, httplib::Response& response) {
        auto reply = answer_invoke(parts.commands, parts.shell, request.body);
        // A body of known length goes out as it is, never compressed: an answer of megabytes costs
        // its bytes on the loopback socket and nothing more, as it does through the window's bridge.
        response.set_content_provider(reply->size(), kJson,
                                      [reply](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          return reply->write_from(offset, sink.write);
                                      });
    });
    server.Get("/__test/window-calls", [&parts](const httplib::Request&, httplib::Response& response) {
        response.set_content(parts.shell.calls_json(), kJson);
    });
    server.Post("/__test/picker", [&parts](const httplib::Request& request, httplib::Response& response) {
        queue_picks(parts.shell, request, response);
    });
    server.Get(".*", [&parts](const httplib::Request& request, httplib::Response& response) {
        serve_page_file(parts, request, response);
    });
}

}  // namespace tallowbox::testhost
