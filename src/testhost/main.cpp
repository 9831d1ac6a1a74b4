// tallowbox-testhost: the application's command layer without a window. It sets up the same data
// and log folders, AppStorage, permission table and dispatcher as the application, then answers
// JSON request lines from standard input on standard output (ipc/line_protocol.h), or with
// --serve serves the embedded page and its commands over HTTP on 127.0.0.1 for browser tests
// (testhost/serve.h), or with --commands prints what pages may call (testhost/command_list.h).
// Log lines go to standard error and to the log file. It sees only the processes it started, and
// theirs: the stand-in games of its own tests, never those of other tests on the same machine.

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/app_command_table.h"
#include "app/app_setup.h"
#include "app/page_permissions.h"
#include "assets/embedded_assets.h"
#include "core/app_identity.h"
#include "core/logging.h"
#include "ipc/command_host.h"
#include "ipc/line_protocol.h"
#include "platform/descendant_process_list.h"
#include "platform/path_resolver.h"
#include "platform/services.h"
#include "runtime/endpoints.h"
#include "webview/shell_command_table.h"
#include "testhost/command_list.h"
#include "testhost/fd_input.h"
#include "testhost/options.h"
#include "testhost/recorded_shell.h"
#include "testhost/serve.h"

int main(int argc, char** argv) {
    using namespace tallowbox;
    // Tests point the test host at loopback servers; the application never allows this.
    runtime::allow_endpoint_overrides(true);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto options = testhost::parse_options(args);
    if (!options) {
        std::cerr << testhost::kUsage;
        return 2;
    }
    if (options->list_commands) {
        std::cout << testhost::command_list_json(app_command_table(), webview::plugin_commands_for_pages()) << '\n';
        return 0;
    }
    if (options->serve) testhost::hold_stop_signals();
    // A stand-in Steam starts the game in the background and exits; as the subreaper this
    // process takes the game over, so the game stays among its descendants.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const platform::ProcProcessList every_process;
    const platform::DescendantProcessList own_processes(every_process, static_cast<std::uint32_t>(::getpid()));
    platform::ScopedPlatform own_process_list({.processes = &own_processes});

    platform::XdgPathResolver resolver(platform::env(), std::string(kAppIdentifier));
    SetupHooks hooks{
        .start_logging = [](const std::filesystem::path& log_dir) { log::start(log_dir, log::Console::kStderr); },
        .close_leftover_session_window = {}};
    auto storage = app_setup(resolver, hooks);
    if (!storage) {
        std::cerr << "Failed to setup app: " << storage.error() << '\n';
        return 1;
    }
    if (options->serve) {
        const FrontendAssets assets = embedded_frontend_assets();
        testhost::RecordedShell shell;
        // Folders and addresses a page asks to open are written down, not shown on the desktop.
        platform::ScopedPlatform recorded_opener({.opener = &shell});
        ipc::CommandHost host(app_command_table(), page_permissions(), resolver, storage_parts(**storage), &shell);
        return testhost::serve(*options, assets, host, shell);
    }
    std::ios::sync_with_stdio(false);
    {
        testhost::FdInput input_blocks(STDIN_FILENO);
        std::istream input(&input_blocks);
        ipc::CommandHost host(app_command_table(), page_permissions(), resolver, storage_parts(**storage));
        ipc::serve_lines(input, std::cout, host);
    }
    std::cout.flush();
    return 0;
}
