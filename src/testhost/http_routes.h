#pragma once
// What the test host answers over HTTP:
//
//   GET  <any path>           the embedded page by the tallowbox:// scheme's lookup, fallback and
//                             content types; HTML documents carry the test bridge (test_bridge.h)
//   POST /invoke              one page call (invoke.h)
//   GET  /__test/window-calls the recorded window and opener calls, oldest first (recorded_shell.h)
//   POST /__test/picker       a JSON list of paths or nulls, appended to the folder picker's queue
//
// Only requests addressed to this server by its loopback name are served: the Host header must
// be 127.0.0.1:<port> or localhost:<port>, and an Origin header, when sent, the same origin. Web
// pages of other sites (or other names for the same address) get 403.

#include <optional>
#include <string>

#include <httplib.h>

#include "assets/frontend_assets.h"
#include "ipc/command_host.h"
#include "testhost/recorded_shell.h"

namespace tallowbox::testhost {

struct TestHostParts {
    const FrontendAssets& assets;
    ipc::CommandHost& commands;
    RecordedShell& shell;
    std::optional<std::string> page_settings;  // compact JSON text of an object
};

// Once the port is known (after binding). `parts` must outlive the server.
void add_routes(httplib::Server& server, const TestHostParts& parts, int port);

}  // namespace tallowbox::testhost
