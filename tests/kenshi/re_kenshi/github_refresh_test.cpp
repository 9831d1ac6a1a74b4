/*
 * Runs the catalog refresh against a local server that plays the part of the GitHub releases API.
 * The fixture builds the JSON answers from text pieces, so a test can send wrong types as easily
 * as valid values. A successful fetch is checked for what it filters out, how it sorts, and
 * whether the stored catalog equals the returned one. The failure tests put an older catalog on
 * disk first and expect its bytes to be unchanged after each error. Routes are registered before
 * the server starts.
 */
#include "kenshi/re_kenshi/github_refresh.h"

#include <gtest/gtest.h>

#include "support/re_kenshi_cache.h"
#include "support/runtime_server.h"
#include "support/stalled_body.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReleases = "/repos/BFrizzleFoShizzle/RE_Kenshi/releases";
const std::string kDigits(64, 'a');

class GithubRefreshTest : public ::testing::Test {
protected:
    // One GitHub release object; `assets` is the JSON array text.
    std::string release(const std::string& tag, const std::string& published, const std::string& assets,
                        bool draft = false, bool prerelease = false, const std::string& page = "") const {
        // The release page defaults to the expected repository on the test server; passing another
        // page makes a release that has to be dropped.
        std::string html = page.empty() ? server.url("/BFrizzleFoShizzle/RE_Kenshi/releases/tag/" + tag) : page;
        // The publication time is pasted in as raw JSON, so callers pass either null or a string
        // with its own quotes.
        return R"({"tag_name":")" + tag + R"(","html_url":")" + html + R"(","published_at":)" + published +
               R"(,"draft":)" + (draft ? "true" : "false") + R"(,"prerelease":)" + (prerelease ? "true" : "false") +
               R"(,"body":"ignored","assets":)" + assets + "}";
    }
    // Digest and size are raw JSON as well, which lets a test send null, -1 or 1.5. The digest
    // argument therefore carries its own quotes.
    std::string asset(const std::string& name, const std::string& digest = "\"sha256:" + std::string(64, 'a') + "\"",
                      const std::string& size = "100") const {
        return R"({"name":")" + name + R"(","browser_download_url":"https://elsewhere.test/x.zip","size":)" + size +
               R"(,"digest":)" + digest + "}";
    }
    std::string one(const std::string& item) const { return "[" + item + "]"; }

    void answer(const std::string& body, int status = 200) {
        // The handler copies the body and status because it runs after this method has returned.
        // It records the request's query and headers in the fixture, for the test to read once the
        // fetch is done.
        server.routes().Get(kReleases, [body, status, this](const httplib::Request& req, httplib::Response& res) {
            last_query = req.get_param_value("per_page");
            last_accept = req.get_header_value("Accept");
            last_api_version = req.get_header_value("X-GitHub-Api-Version");
            res.status = status;
            res.set_content(body, "application/json");
        });
        server.start();
    }

    // The server comes first because the cache path is built from its folder.
    testing::RuntimeServer server;
    fs::path cache = server.dir / "re-kenshi";
    std::string last_query, last_accept, last_api_version;
};

TEST_F(GithubRefreshTest, KeepsVerifiableReleasesNewestFirstAndStoresThem) {
    // Four releases should survive. All leading lowercase "v" letters are removed, so "vv0.3.5"
    // becomes 0.3.5, while "V1.0" keeps its capital. The others are dropped for being a draft, for
    // an empty, overlong (33 characters) or oddly spelled version, for a page under another
    // account, or for a digest that is absent, null, one digit short or prefixed in capitals. Each
    // dropped release is dated 2030, so one that slipped through would sort to the front.
    const std::string body =
        "[" + release("v0.3.4", R"("2024-01-01T00:00:00Z")", one(asset("RE_Kenshi_v0.3.4.zip"))) + "," +
        release("vv0.3.5", R"("2025-01-01T00:00:00Z")",
                "[" + asset("re_kenshi_v0.3.5.zip") + "," +
                    asset("RE_Kenshi_v0.3.5.zip", "\"sha256:" + std::string(64, 'B') + "\"") + "," +
                    asset("RE_Kenshi_v0.3.5.zip", "\"sha256:" + std::string(64, 'c') + "\"") + "]") +
        "," +
        release("0.3.6-beta", "null",
                one(asset("RE_Kenshi_v0.3.6-beta.zip", "\"sha256:" + kDigits + "\"", "314572800")), false, true) +
        "," + release("V1.0", R"("2024-01-01T00:00:00Z")", one(asset("RE_Kenshi_vV1.0.zip"))) + "," +
        release("v9", R"("2030-01-01T00:00:00Z")", one(asset("RE_Kenshi_v9.zip")), true) + "," +
        release("v", R"("2030-01-01T00:00:00Z")", one(asset("RE_Kenshi_v.zip"))) + "," +
        release("v1_0", R"("2030-01-01T00:00:00Z")", one(asset("RE_Kenshi_v1_0.zip"))) + "," +
        release("v1+0", R"("2030-01-01T00:00:00Z")", one(asset("RE_Kenshi_v1+0.zip"))) + "," +
        release("v" + std::string(33, '1'), R"("2030-01-01T00:00:00Z")",
                one(asset("RE_Kenshi_v" + std::string(33, '1') + ".zip"))) +
        "," +
        release("v2", R"("2030-01-01T00:00:00Z")", one(asset("RE_Kenshi_v2.zip")), false, false,
                server.url("/someone/RE_Kenshi/releases/tag/v2")) +
        "," + release("v3", R"("2030-01-01T00:00:00Z")", one(asset("RE_Kenshi_v3.zip", "null"))) + "," +
        release("v4", R"("2030-01-01T00:00:00Z")", one(asset("RE_Kenshi_v4.zip", "\"SHA256:" + kDigits + "\""))) + "," +
        release("v5", R"("2030-01-01T00:00:00Z")",
                one(asset("RE_Kenshi_v5.zip", "\"sha256:" + kDigits.substr(1) + "\""))) +
        "," +
        release("v6", R"("2030-01-01T00:00:00Z")",
                one(R"({"name":"RE_Kenshi_v6.zip","browser_download_url":"u","size":1})")) +
        "]";
    answer(body);
    // Has to be on disk before the fetch, since the first release is expected to come back as
    // available.
    auto written = testing::write_cached_version(cache, "0.3.5");

    auto catalog = fetch_re_kenshi_catalog(cache);
    ASSERT_TRUE(catalog.ok()) << catalog.error().message;
    EXPECT_EQ(last_query, "50");
    EXPECT_EQ(last_accept, "application/vnd.github+json");
    EXPECT_EQ(last_api_version, "2022-11-28");
    std::vector<std::string> versions;
    for (const auto& r : catalog->releases) versions.push_back(r.version);
    // Newest comes first. The two releases dated 2024-01-01 appear in the order the answer lists
    // them, and the one without a date goes last.
    EXPECT_EQ(versions, (std::vector<std::string>{"0.3.5", "0.3.4", "V1.0", "0.3.6-beta"}));
    const auto& first = catalog->releases[0];
    EXPECT_EQ(first.tagName, "vv0.3.5");
    // Of the three assets, the first has the wrong letter case and is passed over. The second
    // matches and its capital B digits come back in lower case; the third also matches but comes
    // too late.
    EXPECT_EQ(first.asset.sha256, std::string(64, 'b'));
    // The served JSON says nothing about game versions, so the refresh supplies them itself; 0.3.4
    // further down gets an empty list.
    EXPECT_EQ(first.supportedGameVersions, (std::vector<std::string>{"1.0.65", "1.0.68"}));
    EXPECT_EQ(first.cacheState, CacheState::kAvailable);
    EXPECT_EQ(first.cachedAt, written.cachedAt);
    EXPECT_TRUE(catalog->releases[3].prerelease);
    EXPECT_EQ(catalog->releases[3].publishedAt, "");
    EXPECT_EQ(catalog->releases[3].asset.size, 314'572'800u);
    EXPECT_TRUE(catalog->releases[1].supportedGameVersions.empty());
    EXPECT_EQ(catalog->source, "github:BFrizzleFoShizzle/RE_Kenshi");
    EXPECT_EQ(to_compact_json(*list_re_kenshi_releases(cache)), to_compact_json(*catalog));
}

TEST_F(GithubRefreshTest, FailuresKeepThePreviousCatalog) {
    const std::string previous = R"({"schemaVersion":1,"source":"old","refreshedAt":"","releases":[]})";
    struct Case {
        std::string body;
        int status;
        std::string_view code;
    };
    const std::string good = release("v1", "null", one(asset("RE_Kenshi_v1.zip")));
    // With status 403 or 404 even a well-formed body counts as a network failure. A size of -1 or
    // 1.5 spoils the whole answer, although the null digest beside it would merely drop that
    // release, so types are checked before releases are filtered. An answer that parses but leaves
    // no usable release is reported as empty.
    const Case cases[] = {
        {"[" + good + "]", 403, "RUNTIME_CATALOG_NETWORK"},
        {"[" + good + "]", 404, "RUNTIME_CATALOG_NETWORK"},
        {"{\"message\":\"x\"}", 200, "RUNTIME_CATALOG_FORMAT"},
        {"[" + release("v1", "null", one(asset("RE_Kenshi_v1.zip", "null", "-1"))) + "]", 200,
         "RUNTIME_CATALOG_FORMAT"},
        {"[" + release("v1", "null", one(asset("RE_Kenshi_v1.zip", "null", "1.5"))) + "]", 200,
         "RUNTIME_CATALOG_FORMAT"},
        {R"([{"tag_name":"v1","html_url":"u","draft":"false","prerelease":false,"assets":[]}])", 200,
         "RUNTIME_CATALOG_FORMAT"},
        {"[]", 200, "RUNTIME_CATALOG_EMPTY"},
        {"[" + release("v1", "null", "[]") + "]", 200, "RUNTIME_CATALOG_EMPTY"},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case gets its own path prefix, /case0 to /case7, so all routes can be registered
        // before the single start. The second loop resets the index and selects a case by changing
        // the API base.
        std::string path = "/case" + std::to_string(index++);
        server.routes().Get(path + kReleases, [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
    }
    server.start();
    testing::write_file(cache / "catalog-v1.json", previous);
    index = 0;
    for (const auto& c : cases) {
        server.env.values["TALLOWBOX_GITHUB_API_BASE"] = server.url("/case" + std::to_string(index++));
        auto catalog = fetch_re_kenshi_catalog(cache);
        ASSERT_FALSE(catalog.ok()) << c.body;
        EXPECT_EQ(catalog.error().code, c.code) << c.body;
        EXPECT_EQ(testing::read_file_text(cache / "catalog-v1.json"), previous);
    }
    // Nothing in this test listens on that port, so this covers a connection that fails outright,
    // with no HTTP status to judge.
    server.env.values["TALLOWBOX_GITHUB_API_BASE"] = "https://127.0.0.1:1";
    EXPECT_EQ(fetch_re_kenshi_catalog(cache).error().code, "RUNTIME_CATALOG_NETWORK");
}

TEST_F(GithubRefreshTest, AStalledAnswerSaysItTimedOutAndKeepsThePreviousCatalog) {
    const std::string previous = R"({"schemaVersion":1,"source":"old","refreshedAt":"","releases":[]})";
    const std::string body = "[" + release("v1", "null", one(asset("RE_Kenshi_v1.zip"))) + "]";
    // One route stalls before it sends any headers and the other partway through the body. Both
    // must end in the same code and the same time-out message.
    testing::StalledBody before(server.routes(), std::string("/before") + kReleases, body,
                                testing::StallAt::kBeforeHeaders);
    testing::StalledBody inside(server.routes(), std::string("/inside") + kReleases, body, testing::StallAt::kInBody);
    server.start();
    testing::write_file(cache / "catalog-v1.json", previous);
    // Shortens the transfer limit to one second, so that the test does not sit through the normal
    // one twice.
    server.env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "1";
    for (const char* base : {"/before", "/inside"}) {
        server.env.values["TALLOWBOX_GITHUB_API_BASE"] = server.url(base);
        auto catalog = fetch_re_kenshi_catalog(cache);
        ASSERT_FALSE(catalog.ok()) << base;
        EXPECT_EQ(catalog.error().code, "RUNTIME_CATALOG_NETWORK") << base;
        EXPECT_EQ(catalog.error().message,
                  "Could not reach the official RE_Kenshi release catalog. The transfer timed out: check the network "
                  "connection, then try again.")
            << base;
        EXPECT_EQ(testing::read_file_text(cache / "catalog-v1.json"), previous) << base;
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
