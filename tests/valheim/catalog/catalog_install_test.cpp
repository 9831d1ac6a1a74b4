/*
 * Runs install_catalog_package against a loopback HTTPS server and checks the installed files, the
 * exact errors and that the temporary folder ends up empty. A test registers a ZIP through
 * serve(), passes the returned address to install(), and looks at the workspace of profile p1. The
 * server's handler and the tests share the packages map and the requests counter, which lets a
 * test show that a refusal or a shortcut fetched no package. SetUp has to fill the fake
 * environment before the first install, because the server's address is known only at run time.
 */
#include <gtest/gtest.h>

#include "core/hashing.h"
#include "json/json.h"
#include "platform/services.h"
#include "support/endpoint_overrides.h"
#include "support/fake_env.h"
#include "support/loopback_server.h"
#include "support/stalled_body.h"
#include "support/temp_dir.h"
#include "support/zip_builder.h"
#include "valheim/catalog/catalog_install.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

class CatalogInstall : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the temporary root is made here. The profiles folder is left to the install, so a
        // test can check that a refused profile id did not create it.
        fs::create_directories(temp_root);
        certificates = testing::make_test_certificates(dir.path());
        env.values["TALLOWBOX_CA_FILE"] = certificates.ca_file.string();
        server = testing::LoopbackServer::https(certificates);
        // The name is looked up when a request arrives, so serve() can add packages after the
        // server has started.
        server->routes().Get(R"(/packages/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before the lookup, so a request answered with 404 counts too.
            ++requests;
            auto found = packages.find(req.matches[1]);
            if (found == packages.end()) {
                res.status = 404;
                return;
            }
            res.set_content(found->second, "application/zip");
        });
        // This address lies outside /packages/, so fetching it does not raise the requests
        // counter.
        stalled = std::make_unique<testing::StalledBody>(server->routes(), "/stalled/mod.zip", std::string(100, 'z'),
                                                         testing::StallAt::kBeforeBody);
        server->start();
        env.values["TALLOWBOX_STORAGE_BASE"] = server->base_url();
    }

    // Serves a ZIP of `entries` under /packages/<name> and answers its address.
    std::string serve(const std::string& name, const std::vector<testing::ZipEntryToWrite>& entries) {
        // The ZIP is written beside temp_root, not inside it, or temp_root_is_empty() would fail.
        // The stored bytes are the ones the server sends, so tests take digests and sizes from the
        // packages map.
        auto file = dir / ("zip-" + name);
        testing::write_zip(file, entries);
        packages[name] = testing::read_file_text(file);
        return server->base_url() + "/packages/" + name;
    }

    Result<ValheimCatalogInstallResult> install(CatalogInstallRequest request) {
        return install_catalog_package(profiles, temp_root, request);
    }

    // fs::is_empty throws for a missing path, so this also requires that the install left the
    // temporary root itself in place.
    bool temp_root_is_empty() const { return fs::is_empty(temp_root); }

    testing::TempDir dir;
    fs::path profiles = dir / "profiles";
    fs::path temp_root = dir / "tmp";
    fs::path workspace = profiles / "p1";
    testing::TestCertificates certificates;
    testing::FakeEnv env;
    // Keeps the address of env, so env must stay declared above it to be destroyed after it.
    platform::ScopedPlatform scoped{{.env = &env, .clock = nullptr, .random = nullptr}};
    testing::ScopedEndpointOverrides overrides;
    std::unique_ptr<testing::LoopbackServer> server;
    std::unique_ptr<testing::StalledBody> stalled;  // let go before the server stops
    std::map<std::string, std::string> packages;
    // Atomic because the server's handler raises it on another thread than the one the test reads
    // it from.
    std::atomic<int> requests{0};
};

TEST_F(CatalogInstall, InstallsAVerifiedPluginPackage) {
    auto url = serve("mod.zip", {{"Wrapper/plugins/Mod/Mod.dll", "dll"}, {"Wrapper/config/mod.cfg", "cfg"}});
    auto digest = sha256_hex(packages["mod.zip"]);
    // An upper-case digest here and a padded address below show that neither hexadecimal case nor
    // surrounding spaces make a good request fail.
    for (char& c : digest) c = static_cast<char>(std::toupper(c));
    auto result = install({"p1", "  " + url + " ", digest, packages["mod.zip"].size(), "some-mod"});
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result->profile_id, "p1");
    EXPECT_FALSE(result->already_installed);
    EXPECT_EQ(result->kind, "plugins");
    EXPECT_EQ(result->plugin_folders, std::vector<std::string>{"Mod"});
    EXPECT_EQ(result->workspace_path, workspace.string());
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/plugins/Mod/Mod.dll"), "dll");
    EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/config/mod.cfg"), "cfg");
    EXPECT_TRUE(temp_root_is_empty());
    // Pins the field names, their order and the compact form. The path is spliced in unescaped, so
    // the comparison needs a temporary path without characters that JSON escapes.
    EXPECT_EQ(
        json::write_compact(*result),
        R"({"profileId":"p1","alreadyInstalled":false,"kind":"plugins","pluginFolders":["Mod"],"workspacePath":")" +
            workspace.string() + R"("})");
}

TEST_F(CatalogInstall, InstallsARuntimePackageOnce) {
    auto url = serve("bepinex.zip", {{"BepInExPack/BepInEx/core/BepInEx.Preloader.dll", "pre"},
                                     {"BepInExPack/BepInEx/patchers/", ""}});
    auto first = install({"p1", url, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(first->kind, "runtime");
    EXPECT_FALSE(first->already_installed);
    EXPECT_TRUE(fs::is_regular_file(workspace / "BepInEx/core/BepInEx.Preloader.dll"));

    // An unrelated slug still answers already installed. The counter is read only after this call,
    // so the test does not settle whether such a request downloads the package.
    auto unrelated_slug = install({"p1", url, std::nullopt, std::nullopt, "something"});
    ASSERT_TRUE(unrelated_slug.ok());
    EXPECT_TRUE(unrelated_slug->already_installed);
    int before = requests;
    // The address, digest and size would each be refused for an ordinary package. Success shows
    // that a known runtime slug, whatever its case or padding, is answered from the installed
    // runtime before those checks.
    for (auto slug : {"BepInExPack_Valheim", "  bepinex ", "BEPINEXPACK"}) {
        auto known = install({"p1", "http://refused.example/..", "not a digest", 0, slug});
        ASSERT_TRUE(known.ok()) << slug;
        EXPECT_TRUE(known->already_installed);
        EXPECT_EQ(known->kind, "runtime");
    }
    EXPECT_EQ(requests, before);
    EXPECT_FALSE(is_bepinex_package_slug("BepInEx Pack Valheim"));
    EXPECT_TRUE(temp_root_is_empty());
}

TEST_F(CatalogInstall, RequestChecksComeBeforeAnyDownload) {
    auto url = serve("mod.zip", {{"Mod.dll", "dll"}});
    struct Case {
        std::string url;
        std::optional<std::string> digest;
        std::optional<std::uint64_t> size;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"http://" + url.substr(8), std::nullopt, std::nullopt, "CATALOG_PACKAGE_SOURCE",
         "That package does not point to an expected tallowbox release URL."},
        {url + "/../x", std::nullopt, std::nullopt, "CATALOG_PACKAGE_SOURCE", nullptr},
        {"https://evil.example/tallowbox/mod.zip", std::nullopt, std::nullopt, "CATALOG_PACKAGE_SOURCE", nullptr},
        {"https://127.0.0.1.evil.example/mod.zip", std::nullopt, std::nullopt, "CATALOG_PACKAGE_SOURCE", nullptr},
        {url, "abc", std::nullopt, "CATALOG_VERIFY", "The package metadata did not include a valid SHA-256 digest."},
        {url, std::string(64, 'g'), std::nullopt, "CATALOG_VERIFY", nullptr},
        {url, std::nullopt, 0, "CATALOG_PACKAGE_SIZE", "That package size is outside the safe download limit."},
        {url, std::nullopt, kCatalogPackageLimit + 1, "CATALOG_PACKAGE_SIZE", nullptr},
    };
    for (const auto& c : cases) {
        auto result = install({"p1", c.url, c.digest, c.size, std::nullopt});
        ASSERT_FALSE(result.ok()) << c.url;
        EXPECT_EQ(result.error().code, c.code) << c.url;
        // A null message means that only the code is compared for that case.
        if (c.message) {
            EXPECT_EQ(result.error().message, c.message);
        }
    }
    // The package is really being served, so a check that came after the download would show up
    // here as a count above zero.
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(temp_root_is_empty());
}

TEST_F(CatalogInstall, MismatchesAndEmptyPackagesInstallNothing) {
    auto url = serve("mod.zip", {{"Mod.dll", "dll"}});
    auto size = packages["mod.zip"].size();
    struct Case {
        std::string url;
        std::optional<std::string> digest;
        std::optional<std::uint64_t> size;
        const char* code;
        const char* message;
    };
    // The first digest is well formed, so it passes the request check and fails only against the
    // downloaded bytes. The blank digest counts as none given, since that case gets as far as the
    // layout error.
    const Case cases[] = {
        {url, std::string(64, '0'), std::nullopt, "CATALOG_VERIFY",
         "The downloaded package did not match the published SHA-256 digest."},
        {url, std::nullopt, size + 1, "CATALOG_PACKAGE_SIZE",
         "The downloaded package size did not match the published metadata."},
        {server->base_url() + "/packages/absent.zip", std::nullopt, std::nullopt, "CATALOG_DOWNLOAD",
         "The package download failed."},
        {serve("empty.zip", {{"readme.txt", "hi"}}), "   ", std::nullopt, "CATALOG_LAYOUT",
         "Valheim plugin packages must include DLLs under plugins/, BepInEx/plugins/, or a simple mod folder."},
        {serve("no-plugins.zip", {{"plugins/notes.txt", "hi"}}), std::nullopt, std::nullopt, "CATALOG_LAYOUT",
         "That package did not contain any Valheim plugins to install."},
    };
    for (const auto& c : cases) {
        auto result = install({"p1", c.url, c.digest, c.size, std::nullopt});
        ASSERT_FALSE(result.ok()) << c.url;
        EXPECT_EQ(result.error().code, c.code) << c.url;
        EXPECT_EQ(result.error().message, c.message) << c.url;
        EXPECT_TRUE(temp_root_is_empty()) << c.url;
    }
    // The folder must exist for is_empty to answer, so these failures leave an empty plugins
    // folder behind in the workspace.
    EXPECT_TRUE(fs::is_empty(workspace / "BepInEx/plugins"));
}

TEST_F(CatalogInstall, AStalledDownloadSaysItTimedOutAndInstallsNothing) {
    // Cuts the wait to one second; it is set before the install that reads it.
    env.values["TALLOWBOX_TRANSFER_TIMEOUT_SECONDS"] = "1";
    auto result = install({"p1", server->base_url() + "/stalled/mod.zip", std::nullopt, std::nullopt, std::nullopt});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "CATALOG_DOWNLOAD");
    EXPECT_EQ(result.error().message,
              "The package download failed. The transfer timed out: check the network connection, then try again.");
    EXPECT_TRUE(temp_root_is_empty());
    EXPECT_TRUE(fs::is_empty(workspace / "BepInEx/plugins"));
}

TEST_F(CatalogInstall, TraversalIdsAreRefusedWithNothingWritten) {
    auto url = serve("mod.zip", {{"Mod.dll", "dll"}});
    // "../p2" joined to the profiles folder would resolve to p2 beside it, which is the path
    // checked at the end.
    for (auto id : {"..", "../p2", "a/b", ""}) {
        auto result = install({id, url, std::nullopt, std::nullopt, std::nullopt});
        ASSERT_FALSE(result.ok()) << id;
        EXPECT_EQ(result.error().code, "INVALID_PROFILE");
    }
    EXPECT_EQ(requests, 0);
    // Unlike a failed download, a refused id does not even get a workspace folder.
    EXPECT_FALSE(fs::exists(profiles));
    EXPECT_FALSE(fs::exists(dir / "p2"));
}

}  // namespace
}  // namespace tallowbox::valheim
