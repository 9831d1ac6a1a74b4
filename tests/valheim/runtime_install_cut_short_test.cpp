#include <gtest/gtest.h>

#include "platform/services.h"
#include "support/fake_env.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/profiles/profile_actions.h"
#include "valheim/profiles/profile_workspace.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// A patcher too large to copy under the limit; the core files fit.
const std::string kLargePatcher(4096, 'p');

// A BepInEx package under `root`: a small core and a large patcher.
void write_package(const fs::path& root) {
    testing::write_file(root / "BepInEx/core/BepInEx.Preloader.dll", "preloader");
    testing::write_file(root / "BepInEx/core/BepInEx.dll", "bepinex");
    testing::write_file(root / "BepInEx/patchers/Patch/patch.dll", kLargePatcher);
}

// The workspace's runtime is ready only once every part is in: an install cut short while it copies
// the patchers (a full disk) leaves the workspace not ready, and the next install completes it.
TEST(RuntimeInstallCutShort, APatchersCopyCutShortLeavesTheProfileNotReadyUntilTheNextInstall) {
    struct Case {
        std::string what;
        std::string code;
        Result<void> (*install)(const fs::path& dir);
    };
    const Case cases[] = {
        {"the profile's preparation from a local package", "PROFILE_WRITE",
         [](const fs::path& dir) -> Result<void> {
             auto prepared = prepare_valheim_profile(dir / "profiles", dir / "cache", "p1");
             if (!prepared) return std::move(prepared).error();
             return {};
         }},
        {"a catalog BepInEx package", "PROFILE_WRITE",
         [](const fs::path& dir) -> Result<void> {
             auto installed = install_extracted_package(dir / "package", dir / "profiles/p1");
             if (!installed) return std::move(installed).error();
             return {};
         }},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::FakeEnv env;
        env.values["TALLOWBOX_ROOT"] = dir.path().string();
        platform::ScopedPlatform scoped{{.env = &env}};
        write_package(dir / "runtime-packages/bepinex/5.4.23.5");
        write_package(dir / "package");
        const auto workspace = dir / "profiles/p1";
        auto answer = testing::under_file_size_limit(1024, [&] {
            auto installed = c.install(dir.path());
            return std::string(installed ? "ok" : installed.error().code);
        });
        EXPECT_EQ(answer, c.code) << c.what;
        EXPECT_FALSE(valheim_profile_has_bepinex(dir / "profiles", "p1").value()) << c.what;

        ASSERT_TRUE(c.install(dir.path())) << c.what;
        EXPECT_TRUE(valheim_profile_has_bepinex(dir / "profiles", "p1").value()) << c.what;
        EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/core/BepInEx.dll"), "bepinex") << c.what;
        EXPECT_EQ(testing::read_file_text(workspace / "BepInEx/patchers/Patch/patch.dll"), kLargePatcher) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::valheim
