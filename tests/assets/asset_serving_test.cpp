/*
 * Serves requests against a small set of page files packed in memory and checks which stored file,
 * body and content type come back. The fixture bundles path and body pairs, then builds the assets
 * as a view over the bundle's blob plus a list of offsets and sizes. The tests mostly go through
 * serve_asset, which takes a raw request path and tries fallbacks, and reach below it where
 * storage itself matters: shared bytes and a stream that cannot be read.
 */
#include "assets/asset_serving.h"

#include <gtest/gtest.h>

#include <span>

#include "assets/asset_bundle.h"

namespace tallowbox {
namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png-body";
// A hex escape runs on for as long as hex digits follow; j is not one, so \xe0 ends where it
// should. A body starting with a to f or a digit would be swallowed by the escape.
const std::string kJpeg = "\xff\xd8\xff\xe0jpeg-body";

// A small stand-in for the page's build output, packed the way the build packs it.
struct Fixture {
    explicit Fixture(std::vector<std::pair<std::string, std::string>> files)
        : bundle(bundle_files(std::move(files))), assets(make_assets(bundle)) {}

    // The span refers to the blob without copying it, so the bundle has to outlive the assets.
    // Both uses keep to that: the fixture declares its bundle first, and the damaged assets are a
    // local declared after their fixture.
    static FrontendAssets make_assets(const AssetBundle& bundle) {
        std::vector<AssetEntry> entries;
        for (const auto& entry : bundle.entries) entries.push_back({entry.path, entry.offset, entry.size});
        return FrontendAssets(std::as_bytes(std::span(bundle.blob)), entries, bundle.script_hashes);
    }

    AssetBundle bundle;
    FrontendAssets assets;
};

Fixture site() {
    // Returned as a temporary, so the fixture is built directly in the caller's variable and the
    // bundle is not moved after the span over its blob was taken.
    return Fixture({{"/index.html", "<main>"},
                    {"/session.html", "<session>"},
                    {"/docs/index.html", "<docs>"},
                    {"/assets/main-a1.js", "export const main = 1;"},
                    {"/assets/styles-b2.css", "body{}"},
                    {"/brand/symbol.svg", "<svg/>"},
                    {"/games/kenshi.png", kPng},
                    {"/games/kenshi-logo.png", kPng},
                    {"/games/hero.jpg", kJpeg},
                    {"/games/misnamed.jpg", kPng},
                    {"/listing/ATTRIBUTION.txt", "provenance"},
                    {"/data.bin", "raw"},
                    {"/a b.txt", "spaced"}});
}

TEST(AssetServing, LooksUpThePathThenItsFallbacks) {
    Fixture fixture = site();
    struct Case {
        std::string request, path, body;
    };
    // "/docs" reaches the directory's index because there is no /docs.html, and an unknown path
    // ends at the main page instead of failing. "/a%20b.txt" is found only once it is decoded,
    // since the stored path holds a real space.
    const Case cases[] = {
        {"/", "/index.html", "<main>"},
        {"", "/index.html", "<main>"},
        {"/index.html", "/index.html", "<main>"},
        {"/session", "/session.html", "<session>"},
        {"/session/", "/session.html", "<session>"},
        {"/docs", "/docs/index.html", "<docs>"},
        {"/no/such/page", "/index.html", "<main>"},
        {"/a%20b.txt", "/a b.txt", "spaced"},
        {"/assets/main-a1.js", "/assets/main-a1.js", "export const main = 1;"},
    };
    for (const auto& c : cases) {
        auto served = serve_asset(fixture.assets, c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->path, c.path) << c.request;
        EXPECT_EQ(served->body, c.body) << c.request;
    }
}

TEST(AssetServing, ContentTypeByExtensionAndImagesByContent) {
    Fixture fixture = site();
    // misnamed.jpg holds PNG bytes, so the leading bytes win over the extension for images. An
    // extension with no known type, such as .bin, gets the generic binary type.
    const std::pair<std::string, std::string> cases[] = {
        {"/index.html", "text/html"},
        {"/assets/main-a1.js", "text/javascript"},
        {"/assets/styles-b2.css", "text/css"},
        {"/brand/symbol.svg", "image/svg+xml"},
        {"/listing/ATTRIBUTION.txt", "text/plain"},
        {"/games/kenshi.png", "image/png"},
        {"/games/hero.jpg", "image/jpeg"},
        {"/games/misnamed.jpg", "image/png"},
        {"/data.bin", "application/octet-stream"},
    };
    for (const auto& [request, type] : cases) {
        auto served = serve_asset(fixture.assets, request);
        ASSERT_TRUE(served) << request;
        EXPECT_EQ(served->content_type, type) << request;
    }
}

TEST(AssetServing, IdenticalFilesAreStoredOnceAndServedUnderBothPaths) {
    Fixture fixture = site();
    auto first = fixture.assets.stored("/games/kenshi.png");
    auto second = fixture.assets.stored("/games/kenshi-logo.png");
    ASSERT_TRUE(first && second);
    // Equal bodies would also pass with two copies; equal addresses show that both paths point at
    // the same stored bytes.
    EXPECT_EQ(first->data(), second->data());
    EXPECT_EQ(serve_asset(fixture.assets, "/games/kenshi.png")->body, kPng);
    EXPECT_EQ(serve_asset(fixture.assets, "/games/kenshi-logo.png")->body, kPng);
}

TEST(AssetServing, ADamagedStreamCountsAsMissing) {
    Fixture fixture = site();
    // Cut the stream of /session.html short: "/session" then falls through to the main page.
    for (auto& entry : fixture.bundle.entries) {
        if (entry.path == "/session.html") entry.size = 1;
    }
    // The sizes were copied when the fixture's own assets were made, so the shortened entry takes
    // effect only in assets built anew.
    FrontendAssets damaged = Fixture::make_assets(fixture.bundle);
    EXPECT_FALSE(damaged.get("/session.html"));
    EXPECT_EQ(serve_asset(damaged, "/session")->path, "/index.html");
}

TEST(AssetServing, NotFoundOnlyWithoutIndexHtml) {
    // With no /index.html there is no last fallback, so even "/" comes back empty, while
    // "/session" still finds its own page.
    Fixture fixture(std::vector<std::pair<std::string, std::string>>{{"/session.html", "<session>"}});
    EXPECT_TRUE(serve_asset(fixture.assets, "/session"));
    EXPECT_FALSE(serve_asset(fixture.assets, "/"));
    EXPECT_FALSE(serve_asset(fixture.assets, "/missing"));
}

TEST(AssetServing, PercentDecoding) {
    EXPECT_EQ(percent_decode("/a%2Fb%20c"), "/a/b c");
    // Sequences that are not two hex digits, whether wrong (%zz) or cut off (%4), stay as they
    // were written instead of failing the request.
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("%e2%80%94"), "\xe2\x80\x94");
}

}  // namespace
}  // namespace tallowbox
