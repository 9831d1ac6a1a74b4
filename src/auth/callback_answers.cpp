/*
 * Builds complete HTTP answers as text. The preflight and signed-in answers are views of storage
 * that lasts as long as the program, while a refusal is put together as a new string on each call.
 */
#include "auth/callback_answers.h"

namespace tallowbox::auth {
namespace {

struct RefusalText {
    std::string_view status;
    std::string_view body;
};

// Indexed by the value of CallbackRefusal, so the rows must keep the order of that enum:
// kStateMismatch is 1 and picks the 403 row.
constexpr RefusalText kRefusals[] = {
    {"400 Bad Request", "Bad request"},
    {"403 Forbidden", "State mismatch"},
    {"404 Not Found", "Not found"},
    {"410 Gone", "Sign-in ended"},
};

constexpr std::string_view kSignedInPage =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>tallowbox</title></head>"
    "<body style=\"font-family:Segoe UI,sans-serif;background:#15151c;color:#f2eefb;padding:48px\">"
    "<h1>Signed in</h1><p>You can return to the tallowbox desktop app and close this tab.</p></body></html>";

}  // namespace

std::string_view preflight_answer() {
    return "HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n";
}

std::string refusal_answer(CallbackRefusal refusal) {
    const RefusalText& text = kRefusals[static_cast<int>(refusal)];
    return "HTTP/1.1 " + std::string(text.status) +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(text.body);
}

std::string_view signed_in_answer() {
    // Built on the first call and kept, because a view of an ordinary local string would dangle
    // after the return.
    static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                      std::to_string(kSignedInPage.size()) + "\r\nConnection: close\r\n\r\n" +
                                      std::string(kSignedInPage);
    return answer;
}

}  // namespace tallowbox::auth
