// tallowbox-testhost: the application's command layer without a window. It sets up the same data
// and log folders, AppStorage, permission table and dispatcher as the application, then answers
// JSON request lines from standard input on standard output (ipc/line_protocol.h). Log lines go
// to standard error and to the log file.

#include <cstdio>
#include <iostream>
#include <string_view>

#include "core/app_identity.h"
#include "core/app_setup.h"
#include "core/logging.h"
#include "ipc/command_host.h"
#include "ipc/command_table.h"
#include "ipc/line_protocol.h"
#include "platform/path_resolver.h"
#include "platform/services.h"
#include "runtime/endpoints.h"

namespace {

constexpr std::string_view kUsage = "usage: tallowbox-testhost [--stdio]\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace tallowbox;
    // Tests point the test host at loopback servers; the application never allows this.
    runtime::allow_endpoint_overrides(true);
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--stdio") {
            std::cerr << kUsage;
            return 2;
        }
    }
    platform::XdgPathResolver resolver(platform::env(), std::string(kAppIdentifier));
    SetupHooks hooks{.start_logging = [](const std::filesystem::path& log_dir) { log::start(log_dir, log::Console::kStderr); },
                     .close_leftover_session_window = {}};
    auto storage = app_setup(resolver, hooks);
    if (!storage) {
        std::cerr << "Failed to setup app: " << storage.error() << '\n';
        return 1;
    }
    std::ios::sync_with_stdio(false);
    {
        ipc::CommandHost host(ipc::command_table(), resolver, **storage);
        ipc::serve_lines(std::cin, std::cout, host);
    }
    std::cout.flush();
    return 0;
}
