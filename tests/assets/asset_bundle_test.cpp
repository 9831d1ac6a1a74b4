#include "assets/asset_bundle.h"

#include <gtest/gtest.h>

#include "assets/frontend_assets.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

TEST(AssetBundle, PacksAFolderWithDuplicatesStoredOnce) {
    testing::TempDir dist;
    testing::write_file(dist / "index.html", "<html>");
    testing::write_file(dist / "assets/main-x.js", "main();");
    testing::write_file(dist / "assets/session-y.js", "session();");
    testing::write_file(dist / "games/a.png", "same bytes");
    testing::write_file(dist / "games/b.png", "same bytes");

    auto bundle = bundle_folder(dist.path());
    ASSERT_TRUE(bundle);
    std::vector<std::string> paths;
    for (const auto& entry : bundle->entries) paths.push_back(entry.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/assets/main-x.js", "/assets/session-y.js", "/games/a.png",
                                               "/games/b.png", "/index.html"}));
    EXPECT_EQ(bundle->entries[2].offset, bundle->entries[3].offset);
    EXPECT_EQ(bundle->entries[2].size, bundle->entries[3].size);
    std::size_t distinct = 0;
    for (const auto& entry : bundle->entries) distinct += entry.size;
    EXPECT_EQ(bundle->blob.size(), distinct - bundle->entries[3].size);
    for (const auto& entry : bundle->entries) {
        EXPECT_TRUE(brotli_decompress(std::string_view(bundle->blob).substr(entry.offset, entry.size))) << entry.path;
    }
}

TEST(AssetBundle, ScriptHashesFollowTheModulesInPathOrder) {
    auto bundle = bundle_files({{"/assets/styles-c.js", "c"}, {"/assets/main-a.js", "a"}, {"/index.html", "x"}});
    ASSERT_EQ(bundle.script_hashes.size(), 2u);
    EXPECT_EQ(bundle.script_hashes[0], script_hash("a"));
    // SHA-256 of "a", Base64.
    EXPECT_EQ(script_hash("a"), "'sha256-ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSLs='");
    EXPECT_EQ(script_hash("a").size(), 53u);
}

TEST(AssetBundle, EmptyFileRoundTrips) {
    auto bundle = bundle_files({{"/empty.txt", ""}});
    auto stream = std::string_view(bundle.blob).substr(bundle.entries[0].offset, bundle.entries[0].size);
    EXPECT_EQ(brotli_decompress(stream), std::string());
}

TEST(AssetBundle, MissingFolderIsAnError) {
    testing::TempDir dist;
    EXPECT_FALSE(bundle_folder(dist / "absent"));
}

}  // namespace
}  // namespace tallowbox
