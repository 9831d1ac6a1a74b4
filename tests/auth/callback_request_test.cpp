/*
 * Checks how the text of an HTTP request becomes a sign-in callback, from the bottom up: decoding
 * one query value, collecting the pairs, then accepting or refusing the whole request. Keys are
 * compared as they were sent and only values are decoded, a rule that shows at each of these
 * levels. An accepted request yields the state and a session filled from the query.
 */
#include "auth/callback_request.h"

#include <gtest/gtest.h>

namespace tallowbox::auth {
namespace {

TEST(CallbackRequest, QueryValuesDecodeOrStayRaw) {
    // A percent sign with fewer than two characters after it stays as text, but one followed by
    // two characters that are not hex digits fails the value. So does a result that is not valid
    // UTF-8, such as the lone lead byte of "%C3".
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"a%2Bb", "a+b"},
        {"a+b", "a b"},
        {"100%", "100%"},
        {"50%2", "50%2"},
        {"%4", "%4"},
        {"%zz1", std::nullopt},
        {"%C3%A9", "\xC3\xA9"},
        {"%c3%a9", "\xC3\xA9"},
        {"%C3", std::nullopt},
        {"%\xC3\xA9", std::nullopt},
        {"", ""},
    };
    for (const auto& [raw, decoded] : cases) EXPECT_EQ(decode_query_value(raw), decoded) << raw;
}

TEST(CallbackRequest, QueryPairsKeepRawKeysAndTheLastValue) {
    // Parts without an equals sign, like "x" and the empty one, are dropped, while "=v" is kept
    // under an empty key. The later state replaces the earlier one, and a value that cannot be
    // decoded stays raw.
    auto pairs = collect_query_pairs("state=wrong&x&&state=right&=v&bad=%zz1&access%5Ftoken=t&a+b=c+d");
    const std::map<std::string, std::string, std::less<>> expected = {
        {"state", "right"}, {"", "v"}, {"bad", "%zz1"}, {"access%5Ftoken", "t"}, {"a+b", "c d"}};
    EXPECT_EQ(pairs, expected);
    EXPECT_TRUE(collect_query_pairs("").empty());
}

TEST(CallbackRequest, OnlyAGetOfACallbackPathWithStateAndTokenIsACallback) {
    // The state may be empty but must be present; the token must not be empty, though a decoded
    // space is enough. Method and path match exactly, with case and undecoded. Any whitespace
    // separates the words, even a no-break space, but only the first line is read, and the HTTP
    // version may be absent.
    const std::pair<const char*, bool> cases[] = {
        {"GET /callback?state=s&access_token=t HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true},
        {"GET /auth/callback?state=s&access_token=t HTTP/1.1\r\n\r\n", true},
        {" \tGET\xC2\xA0/callback?access_token=t&state= HTTP/1.1", true},
        {"GET /callback?state=s&access_token=t", true},
        {"GET /callback?state=s&access_token=%20", true},
        {"get /callback?state=s&access_token=t HTTP/1.1\r\n\r\n", false},
        {"POST /callback?state=s&access_token=t HTTP/1.1\r\n\r\n", false},
        {"OPTIONS /callback HTTP/1.1\r\n\r\n", false},
        {"GET /callback/?state=s&access_token=t HTTP/1.1\r\n\r\n", false},
        {"GET /Callback?state=s&access_token=t HTTP/1.1\r\n\r\n", false},
        {"GET /%63allback?state=s&access_token=t HTTP/1.1\r\n\r\n", false},
        {"GET /callback HTTP/1.1\r\n\r\n", false},
        {"GET /callback? HTTP/1.1\r\n\r\n", false},
        {"GET /callback?access_token=t HTTP/1.1\r\n\r\n", false},
        {"GET /callback?state=s HTTP/1.1\r\n\r\n", false},
        {"GET /callback?state=s&access_token= HTTP/1.1\r\n\r\n", false},
        {"GET /callback?state=s&access%5Ftoken=t HTTP/1.1\r\n\r\n", false},
        {"GET\r\n/callback?state=s&access_token=t", false},
        {"GET", false},
        {"", false},
    };
    for (auto [request, is_callback] : cases)
        EXPECT_EQ(parse_auth_callback(request).has_value(), is_callback) << request;
}

TEST(CallbackRequest, TheQueryFillsTheSession) {
    auto callback = parse_auth_callback(
        "GET /callback?state=abc&access_token=a%2Bt&refresh_token=r&user_id=u1&username=+Alice+"
        "&email=a%40example.com&avatar_url=https%3A%2F%2Fexample.com%2Fa.png&extra=1 HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->state, "abc");
    // The username keeps its spaces while the derived key is trimmed and lowercased. The last
    // field, the time of storing, is left empty by the parser.
    AuthSession expected{"a+t", "r", "u1", " Alice ", "alice", "a@example.com", "https://example.com/a.png", ""};
    EXPECT_EQ(callback->session, expected);
}

TEST(CallbackRequest, TheUsernameKeyIsGivenOrDerived) {
    // Only ASCII letters are lowercased, so the capital in "%C3%84LICE" keeps its bytes. A given
    // key is taken with its case as sent, and an empty one counts as not given.
    const std::pair<const char*, const char*> cases[] = {
        {"&username=%20Alice%20", "alice"},
        {"&username=%C3%84LICE", "\xC3\x84lice"},
        {"&username=Alice&username_key=Key", "Key"},
        {"&username=Alice&username_key=", "alice"},
        {"", ""},
    };
    for (auto [query, key] : cases) {
        auto callback = parse_auth_callback(std::string("GET /callback?state=s&access_token=t") + query);
        ASSERT_TRUE(callback) << query;
        EXPECT_EQ(callback->session.username_key, key) << query;
    }
}

}  // namespace
}  // namespace tallowbox::auth
