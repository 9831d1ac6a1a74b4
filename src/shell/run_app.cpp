/*
 * Brings the program up step by step, ending early with an exit status when a step it cannot do
 * without fails. The objects it creates are locals of run_app that refer to one another by plain
 * pointers and references, so the order in which they are made and torn down matters. Once
 * gtk_main runs, control belongs to callbacks: on_handover brings the main window forward when
 * another copy starts, and the shell ends the loop when its last window is gone.
 */
#include "shell/run_app.h"

#include <gtk/gtk.h>

#include <glib-unix.h>

#include <iostream>
#include <optional>

#include "app/app_command_table.h"
#include "app/app_setup.h"
#include "app/page_permissions.h"
#include "assets/embedded_assets.h"
#include "core/app_identity.h"
#include "core/logging.h"
#include "core/stack_thread.h"
#include "ipc/command_host.h"
#include "ipc/permissions.h"
#include "platform/env.h"
#include "platform/path_resolver.h"
#include "platform/single_instance.h"
#include "shell/gtk_window_host.h"
#include "shell/probe.h"
#include "shell/shell.h"

namespace tallowbox::shell {
namespace {

constexpr int kStartFailure = 101;
constexpr int kSetupFailure = 1;

// A later copy of the program has started: the main window takes the focus.
void focus_main_window(Shell& shell) { shell.focus_window(webview::kMainWindowLabel); }

struct HandoverWatch {
    const platform::InstanceClaim* claim;
    Shell* shell;
};

// Several copies may have called since the last wake-up, so this accepts until none is left.
// G_SOURCE_CONTINUE keeps the watch in place for later ones.
gboolean on_handover(gint, GIOCondition, gpointer data) {
    auto* watch = static_cast<HandoverWatch*>(data);
    while (watch->claim->accept_handover()) focus_main_window(*watch->shell);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int run_app(int argc, char** argv) {
    // One copy per user: a later start hands over and ends before it opens anything.
    std::optional<platform::InstanceClaim> claim;
    auto claimed = platform::claim_single_instance(
        platform::single_instance_socket_path(platform::env(), kAppIdentifier));
    if (claimed && claimed->handed_over()) return 0;
    if (claimed) {
        claim = std::move(*claimed);
    } else {
        std::cerr << "tallowbox: running without the single-instance guard: " << claimed.error() << "\n";
    }

    auto context = run_on_stack_thread<webview::AppContext>(
        kContextThreadStack, "app-context", [] { return webview::build_app_context(embedded_frontend_assets()); });
    if (!context) {
        if (context.error().kind == StackThreadFailure::Kind::kNotCreated) {
            std::cerr << "unable to create thread with 8MiB stack: " << context.error().message << "\n";
        } else {
            std::cerr << "generated application context failed during creation: " << context.error().message << "\n";
        }
        return kStartFailure;
    }

    // gtk_init_check returns false when there is no display, where gtk_init would end the process
    // itself. It comes before app_setup, so without a display no set-up is attempted.
    if (!gtk_init_check(&argc, &argv)) {
        std::cerr << "Unable to start tallowbox desktop: cannot open the display\n";
        return kStartFailure;
    }

    const platform::XdgPathResolver paths(platform::env(), std::string(kAppIdentifier));
    // A fresh process has no live session window yet, so there is none to close here.
    const SetupHooks hooks{
        .start_logging = [](const std::filesystem::path& log_dir) { log::start(log_dir); },
        .close_leftover_session_window = nullptr,
    };
    auto storage = app_setup(paths, hooks);
    if (!storage) {
        std::cerr << "Failed to setup app: " << storage.error() << "\n";
        return kSetupFailure;
    }
    auto shell = std::make_unique<Shell>(*context, (*storage)->state.state_file.parent_path(), ipc::kDevelopmentBuild);

    GtkWindowHost windows(*shell);
    ipc::CommandHost commands(app_command_table(), page_permissions(), paths, storage_parts(**storage), &windows);
    shell->set_commands(&commands);

    ShellWindow& main_window = shell->open_main_window();
    HandoverWatch watch{claim ? &*claim : nullptr, shell.get()};
    // The source keeps the address of watch, a local that stays valid until gtk_main has returned.
    // Without a claim there is no socket to listen on, and the null claim pointer in watch is
    // never used.
    if (claim) g_unix_fd_add(claim->listen_fd(), G_IO_IN, on_handover, &watch);
    start_probe(*shell, main_window);

    gtk_main();
    windows.close();
    // The shell is declared before windows and commands, so leaving it to scope exit would destroy
    // it after them, while it still holds a plain pointer to commands.
    shell.reset();
    return 0;
}

}  // namespace tallowbox::shell
