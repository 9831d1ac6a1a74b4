// Arbitrary bytes as a sign-in callback request head, as the loopback listener hands it over
// (valid UTF-8 only). A callback found must carry a token, only text that is UTF-8, and come
// from a GET; query values decode to UTF-8 or not at all.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "auth/callback_request.h"
#include "core/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowbox;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto decoded = auth::decode_query_value(text); decoded && !is_valid_utf8(*decoded)) std::abort();
    for (const auto& [key, value] : auth::collect_query_pairs(text)) {
        if (key.find('&') != std::string::npos) std::abort();
        (void)value;
    }

    if (!is_valid_utf8(text)) return 0;
    auto callback = auth::parse_auth_callback(text);
    if (!callback) return 0;
    const std::string& state = callback->state;
    const auth::AuthSession& session = callback->session;
    if (session.access_token.empty() || !session.stored_at.empty()) std::abort();
    for (const auto* field : {&state, &session.access_token, &session.refresh_token, &session.user_id,
                              &session.username, &session.username_key, &session.email, &session.avatar_url}) {
        if (!is_valid_utf8(*field)) std::abort();
    }
    if (text.find("GET") == std::string_view::npos || text.find("callback") == std::string_view::npos) std::abort();
    return 0;
}
