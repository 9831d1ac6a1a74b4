/*
 * Runs a sign-in attempt through the slot in AuthState. Starting puts a new attempt in the slot
 * and gives the same attempt, together with its listener, to a thread; the thread leaves the
 * session in the attempt's result slot, and taking moves it out and saves it. Slot and thread
 * share ownership, so emptying the slot does not free an attempt the thread still uses.
 */
#include "auth/desktop_login.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "auth/callback_server.h"
#include "auth/loopback_listener.h"
#include "auth/pending_login.h"
#include "auth/session_file.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace tallowbox::auth {
namespace {

CommandError login_error(std::string_view message) { return command_error("AUTH_LOGIN", message); }

std::string_view listener_failure_message(ListenerFailure failure) {
    switch (failure) {
        // Each case is named and there is no default, so a compiler can warn when a new failure
        // lacks its sentence.
        case ListenerFailure::kBind: return "Could not start the local sign-in callback.";
        case ListenerFailure::kConfigure: return "Could not configure the local sign-in callback.";
        case ListenerFailure::kReadPort: break;
    }
    return "Could not read the local sign-in port.";
}

std::string new_state() {
    std::string state = platform::uuid_v4();
    // A UUID has 36 characters, 4 of them hyphens; 32 hex digits remain.
    state.erase(std::remove(state.begin(), state.end(), '-'), state.end());
    return state;
}

// Empties the slot if it still holds this attempt.
void withdraw(AuthState& storage, const std::shared_ptr<PendingDesktopAuthLogin>& login) {
    // Cancelled first, so the attempt ends even when the slot is poisoned or already holds a newer
    // attempt, which must stay there.
    cancel_desktop_auth_login_attempt(*login);
    if (auto slot = storage.desktop_auth_login_slot.lock(); slot && **slot == login) **slot = nullptr;
}

}  // namespace

Result<DesktopAuthLoginStart> start_desktop_auth_login(AuthState& storage) {
    (void)cancel_desktop_auth_login(storage);

    auto listener = open_loopback_listener();
    if (!listener) return fail(login_error(listener_failure_message(listener.error())));
    const std::uint16_t port = listener->port;

    auto login = std::make_shared<PendingDesktopAuthLogin>();
    login->expected_state = new_state();
    // Both plain fields are filled in before the slot and the thread can see the attempt, since
    // later reads take no lock for them.
    login->started_at = platform::clock().steady_now();
    {
        auto slot = storage.desktop_auth_login_slot.lock();
        if (!slot) return fail(login_error("Sign-in state is unavailable."));
        // Another start may have slipped in since the cancel above; its listener stops too.
        if (auto replaced = std::exchange(**slot, login)) cancel_desktop_auth_login_attempt(*replaced);
    }
    // The listener is move-only, so a shared pointer holds it to keep the lambda copyable. The
    // body moves it out and can therefore run only once.
    auto body = [listener = std::make_shared<LoopbackListener>(std::move(listener).value()), login] {
        run_auth_callback_server(std::move(*listener), login);
    };
    auto stop = [login] {
        // Set before the cancel, so that a listener that sees the attempt cancelled also finds
        // that it must not linger.
        login->stop_listening = true;
        cancel_desktop_auth_login_attempt(*login);
    };
    if (!storage.desktop_auth_listeners.start(std::move(body), std::move(stop))) {
        // The listener went down with the thread's body.
        withdraw(storage, login);
        return fail(login_error("Could not start the local sign-in listener."));
    }
    return DesktopAuthLoginStart{port, login->expected_state, "http://127.0.0.1:" + std::to_string(port) + "/callback"};
}

Result<std::optional<AuthSession>> take_desktop_auth_login_result(AuthState& storage) {
    std::optional<AuthSession> session;
    {
        auto slot = storage.desktop_auth_login_slot.lock();
        if (!slot) return fail(login_error("Sign-in state is unavailable."));
        std::shared_ptr<PendingDesktopAuthLogin> login = **slot;
        if (!login) return std::optional<AuthSession>();
        {
            auto result = login->result_slot.lock();
            if (!result) return fail(login_error("Sign-in result is unavailable."));
            // Emptied as it is read, so one session is answered only once.
            session = std::exchange(**result, std::nullopt);
        }
        // Expiry is looked at after the result: a session stored at 899 seconds and polled for at
        // 901 is still returned.
        if (session || desktop_auth_login_expired(*login)) **slot = nullptr;
    }
    if (!session) return std::optional<AuthSession>();
    // Saved with no lock held; a failed save ends the attempt all the same.
    if (auto saved = save_auth_session(storage, *session); !saved) return fail(std::move(saved).error());
    return session;
}

Result<void> cancel_desktop_auth_login(AuthState& storage) {
    if (auto slot = storage.desktop_auth_login_slot.lock()) {
        if (auto login = std::exchange(**slot, nullptr)) cancel_desktop_auth_login_attempt(*login);
    }
    return {};
}

}  // namespace tallowbox::auth
