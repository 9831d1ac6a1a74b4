/*
 * Runs the HTTP server on one thread while the calling thread waits for a signal to end it.
 * serve() binds first, because the routes are given the port, then starts the listener and
 * announces the address. hold_stop_signals() must have run before: sigwait() needs the signals
 * blocked, and an unblocked SIGTERM would end the process by its default action.
 */
#include "testhost/serve.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "core/logging.h"
#include "testhost/bounded_server.h"
#include "testhost/http_routes.h"

namespace tallowbox::testhost {
namespace {

sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

void hold_stop_signals() {
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int serve(const Options& options, const FrontendAssets& assets, ipc::CommandHost& commands, RecordedShell& shell) {
    BoundedServer server(ServerLimits{});
    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1")
                                       : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0) {
        std::cerr << "tallowbox-testhost: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    const TestHostParts parts{assets, commands, shell, options.page_settings};
    add_routes(server, parts, port);
    std::thread listener([&server] { server.listen_after_bind(); });
    // stop() only reaches a server that has begun to accept; that takes a moment at most.
    for (int wait = 0; wait < 1000 && !server.is_running(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::cout << "listening on " << address << std::endl;
    log::info(log::kMain, "test host listening on " + address);

    const sigset_t signals = stop_signals();
    int received = 0;
    sigwait(&signals, &received);
    log::info(log::kMain, "test host stopping");
    // The order matters: stop() ends listen_after_bind(), without which join() would wait for
    // ever, and a std::thread destroyed while still joinable terminates the process.
    server.stop();
    listener.join();
    return 0;
}

}  // namespace tallowbox::testhost
