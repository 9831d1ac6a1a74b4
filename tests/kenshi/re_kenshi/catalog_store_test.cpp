/*
 * Checks which runtime releases may be recorded and what the stored catalog then holds. The first
 * test feeds a table of sizes, names and addresses to the package check alone. The fixture then
 * gives the store tests a temporary folder and a clock they control, so that refusals can be shown
 * to leave no cache folder and an accepted catalog can be compared field by field. Cached versions
 * have to be on disk before a catalog is stored, because cache states are derived from those
 * files.
 */
#include "kenshi/re_kenshi/catalog_store.h"

#include <gtest/gtest.h>

#include "platform/services.h"
#include "support/fake_clock.h"
#include "support/re_kenshi_cache.h"
#include "support/temp_dir.h"

namespace tallowbox::kenshi {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kPrefix = "https://github.com/BFrizzleFoShizzle/RE_Kenshi/releases/download/";

// Size and name are set after the helper has built the release, so they replace whatever it filled
// in.
RuntimeRelease release_with(std::uint64_t size, std::string name, std::string url) {
    auto release = testing::make_release("0.3.5", url);
    release.asset.size = size;
    release.asset.name = std::move(name);
    return release;
}

TEST(CheckReKenshiPackage, SizeNameAndAddressInThatOrder) {
    const std::string good_name = "RE_Kenshi_v0.3.5.zip";
    const std::string good_url = std::string(kPrefix) + "v0.3.5/RE_Kenshi_v0.3.5.zip";
    struct Case {
        std::uint64_t size;
        std::string name;
        std::string url;
        std::string_view code;  // empty: accepted
        // An empty message on a refused row means that just the code is compared.
        std::string_view message;
    };
    const std::string_view kAddress = "The runtime package does not point to an expected release asset.";
    // The row with size 0 also has a bad name and a bad address but expects the size code, which
    // pins the order of the checks. A size equal to the limit passes and one byte more is refused.
    // The archive name must match in letter case and keep the "v" before the version. A path with
    // /releases/ in it does not help on an unknown host, and plain http is refused.
    const Case cases[] = {
        {1, good_name, good_url, "", ""},
        {kReKenshiPackageLimit, good_name, good_url, "", ""},
        {0, "bad", "bad", "RUNTIME_PACKAGE_SIZE", "The official package size is outside the safe download limit."},
        {kReKenshiPackageLimit + 1, good_name, good_url, "RUNTIME_PACKAGE_SIZE", ""},
        {1, "re_kenshi_v0.3.5.zip", good_url, "RUNTIME_PACKAGE_SOURCE",
         "The runtime package does not use the expected RE_Kenshi archive name."},
        {1, "RE_Kenshi_0.3.5.zip", good_url, "RUNTIME_PACKAGE_SOURCE", ""},
        {1, good_name, std::string(kPrefix) + "../../other/x.zip", "", ""},
        {1, good_name, "https://releases.tallowbox.gg/re-kenshi/x.zip", "", ""},
        {1, good_name, "https://github.com/someone/else/releases/x.zip", "", ""},
        {1, good_name, "https://evil.test/releases/x.zip", "RUNTIME_PACKAGE_SOURCE", kAddress},
        {1, good_name, "https://evil.test/tallowbox/x.zip", "RUNTIME_PACKAGE_SOURCE", kAddress},
        {1, good_name, "http://releases.tallowbox.gg/releases/x.zip", "RUNTIME_PACKAGE_SOURCE", kAddress},
        {1, good_name, "https://releases.tallowbox.gg/releases/../x.zip", "RUNTIME_PACKAGE_SOURCE", kAddress},
        {1, good_name, "https://bucket.r2.cloudflarestorage.com/other/x.zip", "RUNTIME_PACKAGE_SOURCE", kAddress},
        {1, good_name, "https://bucket.r2.cloudflarestorage.com/releases/x.zip", "", ""},
        {1, good_name, "https:/", "RUNTIME_PACKAGE_SOURCE", kAddress},
    };
    for (const auto& c : cases) {
        auto checked = check_re_kenshi_package(release_with(c.size, c.name, c.url));
        if (c.code.empty()) {
            EXPECT_TRUE(checked.ok()) << c.url;
            continue;
        }
        ASSERT_FALSE(checked.ok()) << c.url;
        EXPECT_EQ(checked.error().code, c.code) << c.url;
        if (!c.message.empty()) {
            EXPECT_EQ(checked.error().message, c.message) << c.url;
        }
    }
}

class CatalogStoreTest : public ::testing::Test {
protected:
    // The empty refresh time makes the store fill in the clock's time.
    RuntimeCatalog catalog_of(std::vector<RuntimeRelease> releases) const {
        return {.schemaVersion = 1, .source = "page", .refreshedAt = "", .releases = std::move(releases)};
    }
    // Members are built from top to bottom: the cache path needs the folder, and the scoped
    // platform takes the address of the clock, so both must be declared first.
    TempDir dir;
    fs::path cache = dir / "re-kenshi";
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.env = nullptr, .clock = &clock, .random = nullptr}};
};

TEST_F(CatalogStoreTest, RefusesBeforeTouchingTheDisk) {
    const std::string url = std::string(kPrefix) + "x.zip";
    auto bad_size = testing::make_release("0.3.6", url);
    bad_size.asset.size = 0;
    auto bad_digest = testing::make_release("0.3.7", url);
    // Swapping the first seven characters for "sha256:" keeps the length, so the digest is wrong
    // by its characters alone.
    bad_digest.asset.sha256 = "sha256:" + bad_digest.asset.sha256.substr(7);
    struct Case {
        RuntimeCatalog catalog;
        std::string_view code;
    };
    // This catalog has no releases either, so its error code shows that the version is checked
    // before emptiness.
    auto version_two = catalog_of({});
    version_two.schemaVersion = 2;
    const Case cases[] = {
        {version_two, "RUNTIME_CATALOG_VERSION"},
        {catalog_of({}), "RUNTIME_CATALOG_EMPTY"},
        {catalog_of({testing::make_release("0.3.5", url), bad_size, bad_digest}), "RUNTIME_PACKAGE_SIZE"},
        {catalog_of({bad_digest}), "RUNTIME_VERIFY"},
    };
    for (const auto& c : cases) {
        auto stored = store_re_kenshi_catalog(cache, c.catalog);
        ASSERT_FALSE(stored.ok());
        EXPECT_EQ(stored.error().code, c.code);
    }
    // A good release heads the third catalog, so even a partly valid list must write nothing.
    EXPECT_FALSE(fs::exists(cache));
}

TEST_F(CatalogStoreTest, StoresInTheGivenOrderWithDerivedCacheStates) {
    clock.time = std::chrono::sys_days(std::chrono::year(2026) / 3 / 4) + std::chrono::hours(5);
    const std::string url = std::string(kPrefix) + "x.zip";
    auto cached = testing::make_release("0.3.5", url);
    auto upper = testing::make_release("0.3.6", url);
    for (auto& c : upper.asset.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // These two claims must not survive: no files exist for 0.3.6, so the store resets the state
    // and drops the time.
    upper.cacheState = CacheState::kAvailable;
    upper.cachedAt = "claimed";
    // A version with a slash may be listed; the download is what refuses it.
    auto odd = testing::make_release("0.3.5/x", url);
    auto written = testing::write_cached_version(cache, "0.3.5");

    auto stored = store_re_kenshi_catalog(cache, catalog_of({upper, cached, odd}));
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    EXPECT_EQ(stored->refreshedAt, "2026-03-04T05:00:00.000Z");
    EXPECT_EQ(stored->releases[0].asset.sha256, upper.asset.sha256);
    EXPECT_EQ(stored->releases[0].cacheState, CacheState::kNotCached);
    EXPECT_FALSE(stored->releases[0].cachedAt.has_value());
    EXPECT_EQ(stored->releases[1].cacheState, CacheState::kAvailable);
    EXPECT_EQ(stored->releases[1].cachedAt, written.cachedAt);
    EXPECT_EQ(stored->releases[2].version, "0.3.5/x");
    EXPECT_EQ(to_compact_json(*list_re_kenshi_releases(cache)), to_compact_json(*stored));

    // A refresh time that is already set is kept as it stands, even when it is not a date.
    auto dated = catalog_of({cached});
    dated.refreshedAt = "yesterday";
    EXPECT_EQ(store_re_kenshi_catalog(cache, dated)->refreshedAt, "yesterday");
}

}  // namespace
}  // namespace tallowbox::kenshi
