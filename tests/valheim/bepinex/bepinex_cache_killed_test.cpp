#include <gtest/gtest.h>

#include "core/files/fs_error.h"
#include "support/file_step_kills.h"
#include "valheim/bepinex/bepinex_cache.h"
#include "valheim/bepinex/served_releases.h"
#include "valheim/profiles/profile_actions.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

class BepinexCacheKilled : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(server.dir / "no-local");
        server.env.values["TALLOWBOX_ROOT"] = (server.dir / "no-local").string();
    }

    // A profile prepared from `cache` (and the channel); "ok" or the failure's code.
    std::string prepare(const fs::path& cache, const std::string& profile) const {
        auto prepared = prepare_valheim_profile(profiles, cache, profile);
        return std::string(prepared ? "ok" : prepared.error().code);
    }

    std::map<std::string, std::string> core_of(const std::string& profile) const {
        return testing::contents_at(profiles / profile / "BepInEx/core");
    }

    testing::RuntimeServer server;
    fs::path profiles = server.dir / "profiles";
    ServedRelease old_release = serve_release(server, "old");
    ServedRelease new_release = serve_release(server, "new");
};

// The channel has moved from one release to the next, whose archive has landed in the cache, and
// the replacement of the cached package is killed at each of its file steps in turn. Whatever a kill
// left, the package under its name is one release whole: the old one, which the cache still takes as
// ready for the old release alone, or the new one. After the start-up sweep, the next preparation
// gives a profile exactly the new release's core.
TEST_F(BepinexCacheKilled, AKillAtAnyStepOfAPackageReplacementLeavesOneWholeReleaseAndTheNextPrepareMakesItWhole) {
    const fs::path filled = server.dir / "filled";
    testing::write_file(bepinex_archive_path(filled, "5.4.23.5"), old_release.archive);
    ASSERT_TRUE(unpack_bepinex_archive(filled, "5.4.23.5", sha256_hex(old_release.archive)));

    std::vector<fs::path> caches;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 1000) << "the replacement never came to its end";
        const fs::path cache = server.dir / ("cache-" + std::to_string(step));
        fs::copy(filled, cache, fs::copy_options::recursive);
        testing::write_file(bepinex_archive_path(cache, "5.4.23.5"), new_release.archive);
        caches.push_back(cache);
        if (!testing::killed_before_file_step(cache, step, [&] {
                (void)unpack_bepinex_archive(cache, "5.4.23.5", sha256_hex(new_release.archive));
            })) {
            break;
        }
    }
    ASSERT_GT(caches.size(), 10u);

    // The moments a replacement can be cut at, each with the first kill that left it.
    enum class Moment { kArchiveLanded, kExtracting, kOldPackageLeaving };
    std::map<Moment, fs::path> first_at;
    for (const auto& cache : caches) {
        SCOPED_TRACE(cache.filename().string());
        const fs::path package = bepinex_package_dir(cache, "5.4.23.5");
        const auto left = testing::contents_at(package / "BepInEx/core");
        const bool old_ready = bepinex_package_ready(package, sha256_hex(old_release.archive));
        const bool new_ready = bepinex_package_ready(package, sha256_hex(new_release.archive));
        const bool beside = testing::names_in(cache).size() > 1;
        if (left.empty()) {
            // Where the file system cannot swap two folders, the old one steps aside first.
            EXPECT_FALSE(old_ready || new_ready);
        } else if (left == old_release.core) {
            EXPECT_TRUE(old_ready && !new_ready);
            first_at.try_emplace(beside ? Moment::kExtracting : Moment::kArchiveLanded, cache);
        } else {
            ASSERT_EQ(left, new_release.core) << "a package cut short or mixed";
            EXPECT_TRUE(new_ready && !old_ready);
            if (beside) first_at.try_emplace(Moment::kOldPackageLeaving, cache);
        }
    }
    ASSERT_EQ(first_at.size(), 3u);

    announce(server, new_release);
    server.start();
    for (const auto& [moment, cache] : first_at) {
        SCOPED_TRACE(cache.filename().string());
        (void)sweep_bepinex_cache(cache, fs::file_time_type::clock::now());
        EXPECT_EQ(testing::names_in(cache), std::vector<std::string>{"5.4.23.5"});
        const std::string profile = "after-" + cache.filename().string();
        ASSERT_EQ(prepare(cache, profile), "ok");
        EXPECT_EQ(core_of(profile), new_release.core);
    }
}

// Every file of a new package, and then its mark, reaches the disk before the package takes its
// name, so that after a power cut a marked package is whole: a sync that fails at any of them, one
// after another, leaves the old package whole and ready under the name.
TEST_F(BepinexCacheKilled, EveryFileAndThenTheMarkIsSyncedBeforeTheNewPackageTakesItsName) {
    const fs::path cache = server.dir / "cache";
    const fs::path package = bepinex_package_dir(cache, "5.4.23.5");
    testing::write_file(bepinex_archive_path(cache, "5.4.23.5"), old_release.archive);
    ASSERT_TRUE(unpack_bepinex_archive(cache, "5.4.23.5", sha256_hex(old_release.archive)));
    testing::write_file(bepinex_archive_path(cache, "5.4.23.5"), new_release.archive);

    std::size_t failed_syncs = 0;
    for (int passes = 0;; ++passes) {
        ASSERT_LT(passes, 100) << "the replacement never came to its end";
        ScopedFsFault failing(FsStep::kSync, cache, std::errc::io_error, passes);
        if (unpack_bepinex_archive(cache, "5.4.23.5", sha256_hex(new_release.archive))) break;
        ++failed_syncs;
        EXPECT_TRUE(bepinex_package_ready(package, sha256_hex(old_release.archive))) << passes;
        EXPECT_EQ(testing::contents_at(package / "BepInEx/core"), old_release.core) << passes;
    }
    // Its core files, its patcher and the mark, each as it is written and again in the wait for
    // the whole package before it takes its name.
    EXPECT_EQ(failed_syncs, 2 * (new_release.core.size() + 2));
    EXPECT_TRUE(bepinex_package_ready(package, sha256_hex(new_release.archive)));
}

// The first download is killed at each of its file steps in turn, and the network is gone after
// it: wherever the verified archive took its name, the cache serves the release whole offline (the
// archive alone too, before its package was extracted); wherever it did not, the answer says that
// nothing was downloaded before.
TEST_F(BepinexCacheKilled, AKillAtAnyStepOfTheFirstDownloadLeavesWhatServesOfflineOnceTheArchiveIsKept) {
    const fs::path cache = server.dir / "cache";
    const fs::path archive = bepinex_archive_path(cache, "5.4.23.5");
    announce(server, new_release);
    bool archive_alone_served = false;
    // The steps in the version's folder: the download, the record, the commit and the package taking
    // its name (a package is extracted beside, and the test above kills its extraction).
    const int kills = testing::kill_at_every_file_step(
        archive.parent_path(),
        [&] {
            // The server starts in the child: forked while its threads run, the child could inherit
            // a lock one of them held.
            server.start();
            (void)fetch_bepinex_package(cache);
        },
        [&](const testing::KillPoint& point) {
            SCOPED_TRACE(point.describe());
            const bool archive_kept = fs::exists(archive);
            const bool archive_alone = archive_kept && !fs::exists(bepinex_package_dir(cache, "5.4.23.5"));
            const std::string online = server.env.values["TALLOWBOX_API_BASE"];
            server.env.values["TALLOWBOX_API_BASE"] = "https://127.0.0.1:1";
            auto fetched = fetch_bepinex_package(cache);
            server.env.values["TALLOWBOX_API_BASE"] = online;
            if (archive_kept || point.finished) {
                ASSERT_TRUE(fetched.ok()) << fetched.error().message;
                EXPECT_EQ(testing::contents_at(*fetched / "BepInEx/core"), new_release.core);
                archive_alone_served = archive_alone_served || archive_alone;
            } else {
                ASSERT_FALSE(fetched.ok());
                EXPECT_EQ(fetched.error().code, "RUNTIME_CATALOG_NETWORK");
                EXPECT_NE(fetched.error().message.find("no BepInEx package was downloaded before"), std::string::npos);
            }
            fs::remove_all(cache);
        });
    EXPECT_GT(kills, 5);
    EXPECT_TRUE(archive_alone_served);
}

// What the version before left: a package without a mark of its archive, whole but of the release
// before, or cut short by a kill while it was removed file by file. Neither passes for ready: the
// release is fetched and extracted again, once.
TEST_F(BepinexCacheKilled, APackageTheVersionBeforeLeftIsRebuiltOnce) {
    struct Case {
        std::string profile;
        std::map<std::string, std::string> core;
    };
    auto cut = new_release.core;
    for (int i = 0; i < 3; ++i) cut.erase("new-" + std::to_string(i) + ".dll");
    const Case cases[] = {
        {"whole-but-of-the-release-before", old_release.core},
        {"of-this-release-but-cut-short", cut},
    };
    announce(server, new_release);
    server.start();
    int downloads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const fs::path cache = server.dir / c.profile;
        testing::write_file(bepinex_archive_path(cache, "5.4.23.5"), new_release.archive);
        for (const auto& [file, content] : c.core) {
            testing::write_file(bepinex_package_dir(cache, "5.4.23.5") / "BepInEx/core" / file, content);
        }
        ASSERT_EQ(prepare(cache, c.profile), "ok");
        EXPECT_EQ(core_of(c.profile), new_release.core);
        EXPECT_EQ(server.hits(new_release.archive_path), ++downloads);

        ASSERT_EQ(prepare(cache, c.profile + "-again"), "ok");
        EXPECT_EQ(core_of(c.profile + "-again"), new_release.core);
        EXPECT_EQ(server.hits(new_release.archive_path), downloads);
    }
}

}  // namespace
}  // namespace tallowbox::valheim
