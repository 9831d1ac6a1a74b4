#pragma once
// The callback server's answers to the browser, whole (head and body). Every answer ends its
// connection, whatever the request asked for.

#include <string>
#include <string_view>

namespace tallowbox::auth {

enum class CallbackRefusal {
    kBadRequest,     // 400: nothing readable arrived in time
    kStateMismatch,  // 403: a callback for another attempt
    kNotFound,       // 404: not a callback
    kEnded,          // 410: the right callback, but the attempt was cancelled or has expired
};

// 204 to a CORS preflight.
std::string_view preflight_answer();
// A short plain-text answer.
std::string refusal_answer(CallbackRefusal refusal);
// 200 with the page that sends the user back to the application.
std::string_view signed_in_answer();

}  // namespace tallowbox::auth
