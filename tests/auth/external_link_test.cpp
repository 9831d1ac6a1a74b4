#include "auth/external_link.h"

#include <gtest/gtest.h>

#include "platform/opener.h"
#include "platform/services.h"
#include "support/command_harness.h"

namespace tallowbox {
namespace {

TEST(ExternalLink, OnlySecureLinksAndTheLoopbackCallbackMayLeave) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com/page", "https://example.com/page"},
        {" \n\thttps://example.com/\r\n", "https://example.com/"},
        {"\u3000HTTPS://Example.com/\u00a0", "HTTPS://Example.com/"},
        {"Https://example.com/", "Https://example.com/"},
        {"https://", "https://"},
        // Any host may be reached over https, however it is written, as long as it is the host named.
        {"https://%65xample.com/", "https://%65xample.com/"},
        {"https://example.com/@name?to=a@b.example#@c", "https://example.com/@name?to=a@b.example#@c"},
        {"https://example.com\\@evil.invalid/", "https://example.com\\@evil.invalid/"},
        {"https://example.com/caf\u00e9 au lait", "https://example.com/caf\u00e9 au lait"},
        {"https://127.0.0.1:80@example.com/", nullptr},
        {"https://good.example@evil.invalid/", nullptr},
        {"HTTPS://user:pass@example.com/", nullptr},
        {"https://@example.com/", nullptr},
        {"https://good.example\n@evil.invalid/", nullptr},
        {"https://example.com/a\r\nb", nullptr},
        {"https://exa\tmple.com/", nullptr},
        {"https://example.com/\x7f", nullptr},
        {"https://example.com/\u0085x", nullptr},
        {"https://example.com/\x01", nullptr},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"http://127.0.0.1:50123/callback", "http://127.0.0.1:50123/callback"},
        {"HTTP://127.0.0.1:50123/callback?state=x#y", "HTTP://127.0.0.1:50123/callback?state=x#y"},
        {"http://127.0.0.1:1?q", "http://127.0.0.1:1?q"},
        {"http://127.0.0.1:65535#@evil.invalid", "http://127.0.0.1:65535#@evil.invalid"},
        {"http://127.0.0.1:8080/@evil.invalid", "http://127.0.0.1:8080/@evil.invalid"},
        // User information puts the real host after the "@".
        {"http://127.0.0.1:80@evil.invalid/", nullptr},
        {"http://127.0.0.1:80:x@evil.invalid/", nullptr},
        {"http://user@127.0.0.1:8080/", nullptr},
        {"http://127.0.0.1:8080@127.0.0.1:8080/", nullptr},
        {"http://127.0.0.1:@evil.invalid/", nullptr},
        // Other spellings of the host, or of the port.
        {"http://%31%32%37.0.0.1:8080/", nullptr},
        {"http://127.0.0.%31:8080/", nullptr},
        {"http://127.0.0.1%3a8080/", nullptr},
        {"http://127.0.0.1.evil.invalid:8080/", nullptr},
        {"http://127.0.0.10:8080/", nullptr},
        {"http://2130706433:8080/", nullptr},
        {"http://0x7f.0.0.1:8080/", nullptr},
        {"http://[::1]:8080/", nullptr},
        {"http://127.0.0.1:0/", nullptr},
        {"http://127.0.0.1:65536/", nullptr},
        {"http://127.0.0.1:+80/", nullptr},
        {"http://127.0.0.1:/", nullptr},
        {"http://127.0.0.1:8o/", nullptr},
        // Backslashes count as slashes in browsers.
        {"http://127.0.0.1:8080\\@evil.invalid/", nullptr},
        {"http:\\\\127.0.0.1:8080/", nullptr},
        {"http://127.0.0.1:8080/\\evil.invalid", nullptr},
        // Tabs and line breaks inside vanish in browsers; other white space is no part of a host.
        {"http://127.0.0.1:8\t0@evil.invalid/", nullptr},
        {"http://127.0.0.1:80\n@evil.invalid/", nullptr},
        {"http://127.0.0.1:80 @evil.invalid/", nullptr},
        {"http://127.0.0.1:8080/a b", nullptr},
        {"http://127.0.0.1:8080/\u00e9", nullptr},
        {"http://127.0.0.1/", nullptr},
        {"http://127.0.0.1", nullptr},
        {"http://localhost:8123/", nullptr},
        {"http://example.com/", nullptr},
        {"file:///etc/passwd", nullptr},
        {"mailto:someone@example.com", nullptr},
        {"javascript:alert(1)", nullptr},
        {"/relative", nullptr},
        {"", nullptr},
        {" \n ", nullptr},
    };
    for (auto [url, target] : cases) {
        auto found = auth::external_link_target(url);
        if (target) {
            EXPECT_EQ(found, std::optional<std::string_view>(target)) << url;
        } else {
            EXPECT_FALSE(found) << url;
        }
    }
}

TEST(ExternalLink, TheCommandHandsTheTrimmedAddressToTheOpener) {
    testing::CommandHarness harness;
    platform::FakeOpener opener;
    platform::ScopedPlatform scoped{{.opener = &opener}};

    EXPECT_EQ(harness.call("open_external_url", R"({"url":"  HTTPS://Example.com/A?b=C\n"})").text, "null");
    EXPECT_EQ(harness.call("open_external_url", R"({"url":"http://example.com/"})").text,
              R"({"code":"OPEN_URL","message":"Only https links or the local sign-in callback can be opened."})");
    EXPECT_EQ(harness.call("open_external_url", R"({"url":"   "})").text,
              R"({"code":"OPEN_URL","message":"Only https links or the local sign-in callback can be opened."})");
    // A NUL would cut the address short in the opener's hands.
    EXPECT_EQ(harness.call("open_external_url", R"({"url":"https://example.com/\u0000@evil.invalid"})").text,
              R"({"code":"OPEN_URL","message":"Only https links or the local sign-in callback can be opened."})");
    EXPECT_EQ(harness.call("open_external_url", R"({"url":"https://good.example@evil.invalid/"})").text,
              R"({"code":"OPEN_URL","message":"Only https links or the local sign-in callback can be opened."})");
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"url:HTTPS://Example.com/A?b=C"});

    opener.failure = "no browser";
    EXPECT_EQ(harness.call("open_external_url", R"({"url":"https://example.com/"})").text,
              R"({"code":"OPEN_URL","message":"Could not open the system browser."})");
    EXPECT_EQ(harness.call("open_external_url", "{}").kind, ipc::Answer::Kind::kRefusal);
}

}  // namespace
}  // namespace tallowbox
