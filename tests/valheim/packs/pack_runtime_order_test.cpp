#include <gtest/gtest.h>

#include <map>

#include "app/app_storage.h"
#include "support/file_size_limit.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_install.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// The pack's runtime, relative to its BepInEx folder; the patchers are too large to copy under the
// file size limit, the core files fit.
const std::map<std::string, std::string> kPackRuntime{
    {"core/BepInEx.Preloader.dll", "preloader"},
    {"core/BepInEx.dll", "bepinex"},
    {"core/0Harmony.dll", "harmony"},
    {"patchers/Patch/patch.dll", std::string(4096, 'p')},
    {"patchers/Other.dll", std::string(4096, 'o')},
};

// What the profile holds of its own before the pack comes, relative to its workspace.
const std::map<std::string, std::string> kProfileOwnFiles{
    {"BepInEx/config/Own.cfg", "own = 1"},
    {"BepInEx/patchers/Own/own.dll", "own patcher"},
    {"notes.txt", "the player's notes"},
};

struct PackWorld {
    testing::TempDir dir;
    std::unique_ptr<AppStorage> storage = make_app_storage(dir / "data");

    PackWorld() {
        testing_packs::make_library_pack(storage->valheim.packs_dir / "my-pack");
        for (const auto& [name, text] : kPackRuntime) {
            testing::write_file(storage->valheim.packs_dir / "my-pack/runtime/BepInEx" / name, text);
        }
    }
    fs::path workspace(const std::string& profile) const { return storage->valheim.profiles_dir / profile; }
    void add_own_files(const std::string& profile) const {
        for (const auto& [name, text] : kProfileOwnFiles) testing::write_file(workspace(profile) / name, text);
    }
    std::string install(const std::string& profile) const {
        auto installed = install_pack_into_profile(storage->valheim.packs_dir, storage->valheim.profiles_dir, "my-pack",
                                                   profile);
        return installed ? std::string("ok") : std::string(installed.error().code);
    }
};

bool workspace_has_preloader(const fs::path& workspace) {
    return fs::exists(workspace / "BepInEx/core/BepInEx.Preloader.dll");
}

void expect_files_hold(const fs::path& root, const std::map<std::string, std::string>& files, const std::string& what) {
    for (const auto& [name, text] : files) {
        ASSERT_TRUE(fs::is_regular_file(root / name)) << what << ": " << name;
        EXPECT_EQ(testing::read_file_text(root / name), text) << what << ": " << name;
    }
}

// The preloader marks a workspace's runtime as ready, so it arrives last: a pack install cut short
// by a full disk while it copies the runtime into a fresh workspace leaves none, and one that
// completes leaves the whole runtime; the profile's own files stay either way.
TEST(PackRuntimeOrder, ThePreloaderArrivesOnlyOnceTheRestOfTheRuntimeIsIn) {
    struct Case {
        std::string what;
        std::uint64_t limit;  // no limit when 0
        std::string answer;
        bool ready;
    };
    const Case cases[] = {
        {"cut short by a full disk", 1024, "PACK_WRITE", false},
        {"completed", 0, "ok", true},
    };
    for (const auto& c : cases) {
        PackWorld s;
        s.add_own_files("p1");
        auto answer = c.limit == 0 ? s.install("p1")
                                   : testing::under_file_size_limit(c.limit, [&] { return s.install("p1"); });
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(workspace_has_preloader(s.workspace("p1")), c.ready) << c.what;
        if (c.ready) expect_files_hold(s.workspace("p1") / "BepInEx", kPackRuntime, c.what);
        expect_files_hold(s.workspace("p1"), kProfileOwnFiles, c.what);
    }
}

// A kill at any moment of a pack install into a fresh workspace leaves the preloader only beside
// the whole runtime.
TEST(PackRuntimeOrder, AKilledInstallLeavesThePreloaderOnlyBesideTheWholeRuntime) {
    PackWorld s;
    auto profile = [](int round, int i) { return "r" + std::to_string(round) + "-" + std::to_string(i); };
    testing::kill_while_repeating(
        24, [&](int round, int i) { return s.install(profile(round, i)) == "ok"; },
        [&](int round) {
            for (int i = 0; fs::exists(s.workspace(profile(round, i))); ++i) {
                const auto workspace = s.workspace(profile(round, i));
                if (workspace_has_preloader(workspace))
                    expect_files_hold(workspace / "BepInEx", kPackRuntime, workspace.string());
            }
        });
}

}  // namespace
}  // namespace tallowbox::valheim
