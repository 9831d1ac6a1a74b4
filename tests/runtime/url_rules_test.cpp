/*
 * Tests which release addresses are accepted and how an address is split into parts. The rules are
 * given a fixed set of endpoints made up for the test, so the outcome does not depend on
 * compiled-in hosts or the environment. Judgement rests on the parsed host, and the refused cases
 * place a known name somewhere else in the address.
 */
#include "runtime/download/url_rules.h"

#include <gtest/gtest.h>

namespace tallowbox::runtime {
namespace {

const Endpoints kEndpoints{
    .api_base = "https://api.maker.test",
    .site_url = "https://maker.test",
    .storage_base = "https://storage.example:8443",
    .storage_suffix = "objects.example",
    .github_api_base = "https://api.github.test",
    .github_web_base = "https://github.test",
    .ca_file = "",
};

TEST(UrlRules, ReleaseUrlsAreJudgedByTheirParsedHost) {
    struct Case {
        const char* url;
        bool trusted;
    };
    const Case cases[] = {
        {"https://storage.example/runtime/bepinex.zip", true},
        {"https://bucket.objects.example/a.zip", true},
        {"https://maker.test/a.zip", true},
        {"https://cdn.maker.test/a.zip", true},
        {"https://api.maker.test/a.zip", true},
        {"https://github.test/owner/RE_Kenshi/releases/download/v1/a.zip", true},
        {"https://STORAGE.EXAMPLE/a.zip", true},
        {"http://storage.example/a.zip", false},
        {"https://storage.example/../a.zip", false},
        {"https://evil.test/objects.example/a.zip", false},
        {"https://evil.test/tallowbox/a.zip", false},
        {"https://objects.example.evil.test/a.zip", false},
        {"https://notmaker.test/a.zip", false},
        {"https://storage.example@evil.test/a.zip", false},
        {"https:/storage.example/a.zip", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_trusted_release_url(c.url, kEndpoints), c.trusted) << c.url;
}

TEST(UrlRules, ParsesSchemeHostAndPath) {
    auto parsed = parse_url("HTTPS://Example.COM:8443/a/b?x=1");
    ASSERT_TRUE(parsed.has_value());
    // Scheme and host are lowered to "https" and "example.com". The port and the query are not
    // part of host or path.
    EXPECT_EQ(parsed->scheme, "https");
    EXPECT_EQ(parsed->host, "example.com");
    EXPECT_EQ(parsed->path, "/a/b");
    EXPECT_FALSE(parse_url("no scheme here").has_value());
}

}  // namespace
}  // namespace tallowbox::runtime
