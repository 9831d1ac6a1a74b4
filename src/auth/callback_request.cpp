/*
 * Turns the first line of an HTTP request into an AuthCallback. parse_auth_callback checks the
 * method and path before it looks at the query; collect_query_pairs then splits the query and has
 * decode_query_value decode each value. A value that cannot be decoded does not refuse the
 * request: its raw text is kept.
 */
#include "auth/callback_request.h"

#include <algorithm>
#include <array>

#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tallowbox::auth {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view request_line(std::string_view request) {
    std::string_view line = request.substr(0, request.find('\n'));
    // A carriage return is dropped only when a line feed followed it; text without a line feed is
    // taken whole.
    if (line.size() < request.size() && line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::string value_or_empty(const std::map<std::string, std::string, std::less<>>& pairs, std::string_view key) {
    auto found = pairs.find(key);
    return found == pairs.end() ? std::string() : found->second;
}

constexpr std::array<std::string_view, 2> kCallbackPaths = {"/callback", "/auth/callback"};

}  // namespace

std::optional<std::string> decode_query_value(std::string_view value) {
    std::string decoded;
    decoded.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '%' && i + 2 < value.size()) {
            int high = hex_digit(value[i + 1]);
            int low = hex_digit(value[i + 2]);
            // One bad escape refuses the whole value, whereas a cut-off "%4" at the very end is
            // copied as it is.
            if (high < 0 || low < 0) return std::nullopt;
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(c == '+' ? ' ' : c);
        }
    }
    // Checked after decoding, because one character can span several escapes, as in "%C3%A9".
    if (!is_valid_utf8(decoded)) return std::nullopt;
    return decoded;
}

std::map<std::string, std::string, std::less<>> collect_query_pairs(std::string_view query) {
    std::map<std::string, std::string, std::less<>> pairs;
    std::size_t start = 0;
    // An empty query, or one ending in "&", yields an empty last piece, which has no "=" and is
    // skipped; start then becomes size + 1 and ends the loop.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view piece = query.substr(start, end - start);
        // The split is at the first "=", so "k=a=b" stores "a=b" under "k".
        if (std::size_t equals = piece.find('='); equals != std::string_view::npos) {
            std::string_view raw = piece.substr(equals + 1);
            pairs.insert_or_assign(std::string(piece.substr(0, equals)),
                                   decode_query_value(raw).value_or(std::string(raw)));
        }
        start = end + 1;
    }
    return pairs;
}

std::optional<AuthCallback> parse_auth_callback(std::string_view request) {
    if (request.empty()) return std::nullopt;
    auto words = split_at_white_space(request_line(request));
    if (words.size() < 2 || words[0] != "GET") return std::nullopt;

    std::string_view target = words[1];
    std::size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    // The path is compared whole and undecoded, so "/callback/" does not match.
    if (std::find(kCallbackPaths.begin(), kCallbackPaths.end(), path) == kCallbackPaths.end()) return std::nullopt;

    auto pairs = collect_query_pairs(query);
    auto state = pairs.find("state");
    auto access_token = pairs.find("access_token");
    // The state only has to be present here; matching it against the attempt is left to the
    // caller.
    if (state == pairs.end() || access_token == pairs.end() || access_token->second.empty()) return std::nullopt;

    AuthCallback callback;
    callback.state = state->second;
    AuthSession& session = callback.session;
    session.access_token = access_token->second;
    session.refresh_token = value_or_empty(pairs, "refresh_token");
    session.user_id = value_or_empty(pairs, "user_id");
    session.username = value_or_empty(pairs, "username");
    session.email = value_or_empty(pairs, "email");
    session.avatar_url = value_or_empty(pairs, "avatar_url");
    session.username_key = value_or_empty(pairs, "username_key");
    // A missing or empty key is derived from the user name: " Ada " gives "ada".
    if (session.username_key.empty()) session.username_key = to_lower_ascii(trim_white_space(session.username));
    return callback;
}

}  // namespace tallowbox::auth
