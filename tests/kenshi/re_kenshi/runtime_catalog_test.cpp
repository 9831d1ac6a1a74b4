/*
 * Checks how the RE_Kenshi release catalog is read from and written to a JSON file in a cache
 * folder. A read takes the releases from the file but works out their cache state from the
 * installers present beside it, so most tests first lay out files through the support helpers and
 * then list. Each test gets its own temporary folder through the fixture, which names the cache
 * and catalog paths without creating them. Failures are told apart by error code or message, and
 * writing is checked both by reading the result back and by making the final rename fail.
 */
#include "kenshi/re_kenshi/runtime_catalog.h"

#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/re_kenshi_cache.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The first and third releases are JSON objects and the second is the same data as an array in
// field order. The stored cache fields are deliberately misleading: the first has a cachedAt of
// "stale", and the second says not-cached for a version the test does cache.
const char* kCatalog = R"({
  "schemaVersion": 1, "source": "github:owner/RE_Kenshi", "refreshedAt": "2026-01-01T00:00:00.000Z", "extra": [1],
  "releases": [
    {"version": "0.3.5", "tagName": "v0.3.5", "publishedAt": "p", "pageUrl": "u", "prerelease": false,
     "supportedGameVersions": ["1.0.65"], "cacheState": "available", "cachedAt": "stale", "unknown": {},
     "asset": {"name": "RE_Kenshi_v0.3.5.zip", "downloadUrl": "d", "size": 12, "sha256": "s"}},
    ["0.3.5", "v0.3.5-again", "", "u", true, [], ["RE_Kenshi_v0.3.5.zip", "d", 12, "s"], {"not-cached": null}, null],
    {"version": "0.3/5", "tagName": "t", "publishedAt": "", "pageUrl": "u", "prerelease": false,
     "supportedGameVersions": [], "cacheState": "not-cached",
     "asset": {"name": "n", "downloadUrl": "d", "size": 0, "sha256": "s"}}
  ]
})";

class RuntimeCatalogTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir has to stay ahead of cache, and cache
    // ahead of file.
    TempDir dir;
    fs::path cache = dir / "re-kenshi";
    fs::path file = cache / "catalog-v1.json";
};

TEST_F(RuntimeCatalogTest, WithoutAFileTheDefaultCatalogIsAnsweredAndNothingIsCreated) {
    auto catalog = list_re_kenshi_releases(cache);
    ASSERT_TRUE(catalog.ok());
    EXPECT_EQ(to_compact_json(*catalog),
              R"({"schemaVersion":1,"source":"github:BFrizzleFoShizzle/RE_Kenshi","refreshedAt":"","releases":[]})");
    EXPECT_FALSE(fs::exists(cache));
}

// Versions may repeat: both 0.3.5 entries survive in file order and share the one cached
// installer, while "0.3/5" stays not cached.
TEST_F(RuntimeCatalogTest, ReadsBothFormsKeepsOrderAndDerivesCacheStates) {
    testing::write_file(file, kCatalog);
    auto cached = testing::write_cached_version(cache, "0.3.5");

    auto catalog = list_re_kenshi_releases(cache);
    ASSERT_TRUE(catalog.ok());
    ASSERT_EQ(catalog->releases.size(), 3u);
    EXPECT_EQ(catalog->releases[1].tagName, "v0.3.5-again");
    for (int i : {0, 1}) {
        EXPECT_EQ(catalog->releases[i].cacheState, CacheState::kAvailable);
        EXPECT_EQ(catalog->releases[i].cachedAt, cached.cachedAt);
    }
    EXPECT_EQ(catalog->releases[2].cacheState, CacheState::kNotCached);
    EXPECT_EQ(to_compact_json(*catalog).find("unknown"), std::string::npos);

    // Other content under the installer's name is enough to lose the available state, and cachedAt
    // goes with it. The catalog file keeps its text, because listing derives the state without
    // saving it.
    testing::write_file(cached.installerPath, "changed");
    catalog = list_re_kenshi_releases(cache);
    EXPECT_EQ(catalog->releases[0].cacheState, CacheState::kNotCached);
    EXPECT_FALSE(catalog->releases[0].cachedAt.has_value());
    EXPECT_EQ(testing::read_file_text(file), kCatalog);
}

TEST_F(RuntimeCatalogTest, FileFailuresByCause) {
    struct Case {
        std::string text;
        std::string_view code;
    };
    const std::string valid = R"({"schemaVersion":1,"source":"s","refreshedAt":"","releases":[]})";
    // The order of checks shows in the codes. A file over the limit fails on size although it is
    // only spaces, and version 2 with a malformed release is a format error, so the shape is
    // judged before the version. The array release fails because it has eight elements where the
    // array in kCatalog has nine.
    const Case cases[] = {
        {"", "RUNTIME_CATALOG_FORMAT"},
        {"  \n ", "RUNTIME_CATALOG_FORMAT"},
        {"\xEF\xBB\xBF" + valid, "RUNTIME_CATALOG_FORMAT"},
        {valid + "x", "RUNTIME_CATALOG_FORMAT"},
        {R"({"schemaVersion":"1","source":"s","refreshedAt":"","releases":[]})", "RUNTIME_CATALOG_FORMAT"},
        {R"({"schemaVersion":2,"source":"s","refreshedAt":"","releases":[]})", "RUNTIME_CATALOG_VERSION"},
        {R"({"schemaVersion":2,"source":"s","refreshedAt":"","releases":[{"version":"1"}]})", "RUNTIME_CATALOG_FORMAT"},
        {R"([1,"s","",[["v","t","","u",false,[],["n","d",1,"s"],"not-cached"]]])", "RUNTIME_CATALOG_FORMAT"},
        {"\xFF\xFE", "RUNTIME_CATALOG_READ"},
        {std::string(kRuntimeCatalogLimit + 1, ' '), "RUNTIME_CATALOG_SIZE"},
    };
    for (const auto& c : cases) {
        testing::write_file(file, c.text);
        auto catalog = list_re_kenshi_releases(cache);
        ASSERT_FALSE(catalog.ok()) << c.text.substr(0, 80);
        EXPECT_EQ(catalog.error().code, c.code) << c.text.substr(0, 80);
    }
    // Padding brings the file to exactly kRuntimeCatalogLimit bytes, so the limit is inclusive and
    // trailing spaces are accepted.
    testing::write_file(file, valid + std::string(kRuntimeCatalogLimit - valid.size(), ' '));
    EXPECT_TRUE(list_re_kenshi_releases(cache).ok());

    // A folder in the file's place exists but cannot be read, which must not pass for a missing
    // catalog and its default answer.
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_EQ(list_re_kenshi_releases(cache).error().message, "Cannot read the runtime catalog.");
}

TEST_F(RuntimeCatalogTest, WritesPrettyJsonThatReadsBack) {
    RuntimeCatalog catalog{.schemaVersion = 1, .source = "s", .refreshedAt = "r", .releases = {}};
    catalog.releases.push_back(testing::make_release("0.3.5", "https://example/x"));
    ASSERT_TRUE(write_runtime_catalog(file, catalog).ok());
    auto text = testing::read_file_text(file);
    EXPECT_TRUE(text.starts_with("{\n  \"schemaVersion\": 1,\n  \"source\": \"s\",")) << text;
    EXPECT_NE(text.find("\"supportedGameVersions\": [],"), std::string::npos) << text;
    EXPECT_NE(text.find("\"cachedAt\": null"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("}")) << text;
    // The two texts can only match while the cache holds no installer for 0.3.5, since reading
    // derives the cache state again.
    EXPECT_EQ(to_compact_json(*list_re_kenshi_releases(cache)), to_compact_json(catalog));

    // The fault is set after the first write so that a good file is already in place. A failed
    // rename must leave that file's text whole.
    ScopedFsFault fault(FsStep::kRename, cache, std::errc::io_error);
    catalog.source = "changed";
    EXPECT_EQ(write_runtime_catalog(file, catalog).error().message, "Cannot commit runtime metadata.");
    EXPECT_EQ(testing::read_file_text(file), text);
}

TEST(RuntimeCatalog, CacheStateWireStrings) {
    EXPECT_EQ(json::wire_name(CacheState::kNotCached), "not-cached");
    EXPECT_EQ(json::wire_name(CacheState::kAvailable), "available");
}

}  // namespace
}  // namespace tallowbox::kenshi
