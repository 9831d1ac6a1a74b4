/*
 * Tests the HTTP client against real servers on the loopback interface, one with HTTPS and a
 * certificate made for the test, one with plain HTTP. The fixture puts the test authority in a
 * fake environment and allows overrides, and each call to client() then builds a new client, so a
 * test can change the environment first. Routes imitate good answers, oversized and broken bodies,
 * slow lines and stalls. Results are checked both as typed failures and as the bytes left in the
 * target file.
 */
#include "runtime/download/http_client.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/files/fs_error.h"
#include "platform/services.h"
#include "support/endpoint_overrides.h"
#include "support/fake_env.h"
#include "support/loopback_server.h"
#include "support/stalled_body.h"
#include "support/temp_dir.h"

namespace tallowbox::runtime {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The first field is the user agent, which the /ok route echoes back. Tests that need a shorter
// transfer limit set it through the environment instead.
const HttpClientOptions kOptions{"Tallowbox-Test/1", std::chrono::seconds(5), std::chrono::seconds(10)};

constexpr std::string_view kSteadyChunk = "0123456789abcdef";
// Sixty chunks of 16 bytes make a body of 960 bytes, well under the size cap of the test that
// fetches it.
constexpr std::size_t kSteadyChunks = 60;
constexpr auto kSteadyPace = std::chrono::milliseconds(100);  // 6 s in all, three stall limits

struct Stall {
    const char* path;
    testing::StallAt at;
};
// One entry for each moment at which a server can fall silent. The fixture makes a route from
// each, and the stall test requests them all.
constexpr Stall kStalls[] = {
    {"/stall-before-headers", testing::StallAt::kBeforeHeaders},
    {"/stall-before-body", testing::StallAt::kBeforeBody},
    {"/stall-in-body", testing::StallAt::kInBody},
};

// Members are destroyed in reverse order, so the servers go before the environment and the
// certificates' folder they were set up from.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        certificates = testing::make_test_certificates(dir.path());
        // Without this the client would check the server against the system's authorities and
        // refuse it.
        env.values["TALLOWBOX_CA_FILE"] = certificates.ca_file.string();
        server = testing::LoopbackServer::https(certificates);
        auto& r = server->routes();
        r.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello from " + req.get_header_value("User-Agent"), "text/plain");
        });
        r.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Accept"), "text/plain");
        });
        r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // Declares its length of 1000 up front, so a client with a lower cap can refuse it from
        // the headers alone.
        r.Get("/announced-large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         std::string chunk(1000, 'x');
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                     });
        });
        // Sends no length, so only counting can enforce a cap. Blocks of 500 bytes go out at
        // offsets 0 to 3500, and at 4000 the body ends.
        r.Get("/chunked-large", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 4000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string chunk(500, 'y');
                                                 sink.write(chunk.data(), chunk.size());
                                                 return true;
                                             });
        });
        r.Get("/cut-short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write("partial", 7);
                                         // Returning false aborts the answer after 7 of the 1000
                                         // announced bytes, which the client sees as a broken
                                         // transfer.
                                         return false;
                                     });
        });
        plain = testing::LoopbackServer::http();
        plain->routes().Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain text", "text/plain");
        });
        // A local copy, captured by value below, because the handler runs long after SetUp has
        // returned.
        const std::string plain_url = plain->base_url() + "/plain";
        r.Get("/to-http",
              [plain_url](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain_url); });
        r.Get("/to-ok", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // A slow line: a few bytes at a time, steadily, until the whole body took many times the
        // stall limit the tests set.
        r.Get("/steady", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kSteadyChunks * kSteadyChunk.size(), "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(kSteadyPace);
                                         sink.write(kSteadyChunk.data(), kSteadyChunk.size());
                                         return true;
                                     });
        });
        for (const auto& stall : kStalls) {
            // Each stalled route is kept in a list, since it has to stay alive while requests are
            // running.
            stalls.push_back(std::make_unique<testing::StalledBody>(r, stall.path, std::string(64, 'z'), stall.at));
        }
        server->start();
        plain->start();
    }

    std::string url(const std::string& path) const { return server->base_url() + path; }
    // Dereferences the result unchecked, so a test that expects building to fail calls
    // HttpClient::build itself.
    HttpClient client() const { return *HttpClient::build(kOptions); }

    TempDir dir;
    testing::TestCertificates certificates;
    testing::FakeEnv env;
    // Must follow env, whose address it takes, and come before a client is built.
    platform::ScopedPlatform scoped{{.env = &env, .clock = nullptr, .random = nullptr}};
    testing::ScopedEndpointOverrides overrides;
    std::unique_ptr<testing::LoopbackServer> server;
    std::unique_ptr<testing::LoopbackServer> plain;
    std::vector<std::unique_ptr<testing::StalledBody>> stalls;  // let go before the server stops
    // Depends on dir being initialised first, as does the certificate set made in SetUp.
    fs::path target = dir / "download.bin";
};

TEST_F(HttpClientTest, StreamsABodyToAFileAndFollowsHttpsRedirects) {
    auto direct = client().download_to_file(url("/ok"), target, 1000);
    ASSERT_TRUE(direct.ok());
    EXPECT_EQ(testing::read_file_text(target), "hello from Tallowbox-Test/1");
    EXPECT_EQ(direct->bytes, testing::read_file_text(target).size());

    // The Location here is a bare path, so the client must resolve it against the server's own
    // address.
    auto redirected = client().get(url("/to-ok"), {}, 1000);
    ASSERT_TRUE(redirected.ok());
    EXPECT_EQ(redirected->text, "hello from Tallowbox-Test/1");

    // Extra headers are passed as whole "Name: value" lines.
    auto with_header = client().get(url("/headers"), {"Accept: application/vnd.github+json"}, 1000);
    EXPECT_EQ(with_header->text, "application/vnd.github+json");
}

TEST_F(HttpClientTest, OversizedBodiesAreRefusedByHeaderAndCutOffByCount) {
    auto announced = client().download_to_file(url("/announced-large"), target, 999);
    ASSERT_FALSE(announced.ok());
    // The cap of 999 is one below the declared 1000, and the refusal comes before the target is
    // created.
    EXPECT_EQ(announced.error(), HttpFailure::kDeclaredTooLarge);
    EXPECT_FALSE(fs::exists(target));

    auto chunked = client().download_to_file(url("/chunked-large"), target, 1000);
    ASSERT_TRUE(chunked.ok());
    // With a cap of 1000 the body is cut at 1001 bytes and the call still succeeds. The one extra
    // byte is how a caller can tell a body over the cap from one that fits it exactly, so callers
    // must compare the count themselves.
    EXPECT_EQ(chunked->bytes, 1001u);
    EXPECT_EQ(fs::file_size(target), 1001u);
}

TEST_F(HttpClientTest, FailuresAreTyped) {
    struct Case {
        std::string url;
        HttpFailure failure;
    };
    // An error status, a redirect to plain HTTP, a direct plain HTTP address and a malformed
    // address all count as request failures. Only a body that breaks off after it has started
    // counts as interrupted.
    const Case cases[] = {
        {url("/missing"), HttpFailure::kRequest},
        {url("/to-http"), HttpFailure::kRequest},
        {plain->base_url() + "/plain", HttpFailure::kRequest},
        {"not a url", HttpFailure::kRequest},
        {url("/cut-short"), HttpFailure::kInterrupted},
    };
    for (const auto& c : cases) {
        auto result = client().download_to_file(c.url, target, 10'000);
        ASSERT_FALSE(result.ok()) << c.url;
        EXPECT_EQ(result.error(), c.failure) << c.url;
    }
}

TEST_F(HttpClientTest, TargetFailuresAreTyped) {
    struct Case {
        FsStep step;
        std::errc error;
        HttpFailure failure;
    };
    // A full disk has its own failure whether it shows on opening or on writing. Other errors
    // depend on the step: opening gives kTargetOpen, while a failed write is reported like a
    // broken transfer.
    const Case cases[] = {
        {FsStep::kOpen, std::errc::permission_denied, HttpFailure::kTargetOpen},
        {FsStep::kOpen, std::errc::no_space_on_device, HttpFailure::kDiskFull},
        {FsStep::kWrite, std::errc::io_error, HttpFailure::kInterrupted},
        {FsStep::kWrite, std::errc::no_space_on_device, HttpFailure::kDiskFull},
    };
    for (const auto& c : cases) {
        // Made afresh in each round, so one case's fault is gone before the next begins.
        ScopedFsFault fault(c.step, target, c.error);
        EXPECT_EQ(client().download_to_file(url("/ok"), target, 1000).error(), c.failure)
            << static_cast<int>(c.step) << " " << static_cast<int>(c.error);
    }
}

TEST_F(HttpClientTest, ATransferThatKeepsMovingIsNeverCutOff) {
    // Twenty chunks to a stall limit, so that a busy machine's late chunk is no stall.
    env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "2";
    // The transfer takes about 6 s against a limit of 2 s, so it passes only if the limit measures
    // silence and not total time.
    auto result = client().download_to_file(url("/steady"), target, 10'000);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->bytes, kSteadyChunks * kSteadyChunk.size());
    EXPECT_EQ(fs::file_size(target), kSteadyChunks * kSteadyChunk.size());
}

TEST_F(HttpClientTest, AStallAtAnyMomentEndsAsATimeOut) {
    env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "1";
    // Side by side, so that the test waits one stall limit rather than one per case; an answer
    // read into memory stalls as a download does.
    std::vector<std::future<std::optional<HttpFailure>>> failures;
    // The lambda may hold a reference to the loop variable because it refers to an element of the
    // static array kStalls.
    for (const auto& stall : kStalls) {
        failures.push_back(std::async(std::launch::async, [this, &stall] {
            // Adding 1 skips the leading slash, which would otherwise make the path absolute and
            // replace dir. It also gives each parallel download its own file.
            auto result = client().download_to_file(url(stall.path), dir / (stall.path + 1), 1000);
            // Turns the outcome into an optional failure, so an unexpected success shows up as an
            // empty value.
            return result ? std::nullopt : std::optional(result.error());
        }));
    }
    failures.push_back(std::async(std::launch::async, [this] {
        auto result = client().get(url(kStalls[0].path), {}, 1000);
        return result ? std::nullopt : std::optional(result.error());
    }));
    // get() waits for its task, so no request is still running when the fixture is torn down.
    for (auto& failure : failures) EXPECT_EQ(failure.get(), HttpFailure::kTimedOut);
}

TEST_F(HttpClientTest, ServersOutsideTheTrustedAuthoritiesAreRefused) {
    // With no authority file named, the client falls back to the system's authorities, which do
    // not know the test certificate.
    env.values.erase("TALLOWBOX_CA_FILE");
    EXPECT_EQ(client().get(url("/ok"), {}, 1000).error(), HttpFailure::kRequest);

    env.values["TALLOWBOX_CA_FILE"] = (dir / "no-such-ca.pem").string();
    // An authority file that cannot be read must stop the client from being built, not send it
    // quietly back to the system's authorities.
    EXPECT_FALSE(HttpClient::build(kOptions).has_value());
}

TEST_F(HttpClientTest, WithoutTheOptInTheCertificateAuthorityFileIsIgnored) {
    // Withdraws the permission the fixture gave, although the variable still names the right file.
    runtime::allow_endpoint_overrides(false);
    EXPECT_EQ(client().get(url("/ok"), {}, 1000).error(), HttpFailure::kRequest);

    env.values["TALLOWBOX_CA_FILE"] = (dir / "no-such-ca.pem").string();
    // The missing file does no harm here because it is never looked at, unlike in the test above.
    EXPECT_TRUE(HttpClient::build(kOptions).has_value());
}

}  // namespace
}  // namespace tallowbox::runtime
