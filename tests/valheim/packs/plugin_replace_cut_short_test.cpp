/*
 * Runs two kinds of install, a library pack and an extracted catalog package, against a profile
 * that already has Mod/Mod.dll, with a file size limit standing in for a full disk. Each case
 * first arranges its large plugin, then installs under the limit; the test compares the error
 * code, the old plugin's text and the names left in the workspace.
 */
#include <gtest/gtest.h>

#include "core/files/leftover_temporaries.h"
#include "app/app_storage.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_install.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::answer_of;

// A plugin too large to copy under the limit, going where the profile already has a plugin.
const std::string kLargePlugin(4096, 'n');

// Each install replaces a profile's plugin folder by the new copy; cut short by a full disk, it
// fails and leaves the profile's plugins as they were.
TEST(PluginReplaceCutShort, TheProfilesPluginsStayAsTheyWere) {
    struct Case {
        std::string what;
        std::string code;
        // Plain function pointers take only lambdas without captures, so the storage and the
        // temporary folder are handed in as arguments.
        void (*arrange)(const AppStorage& s, const fs::path& dir);  // before the limit holds
        Result<void> (*install)(const AppStorage& s, const fs::path& dir);
    };
    const Case cases[] = {
        {"a pack install", "PACK_WRITE",
         [](const AppStorage& s, const fs::path&) {
             testing_packs::make_library_pack(s.valheim.packs_dir / "my-pack");
             testing::write_file(s.valheim.packs_dir / "my-pack/plugins/Mod/Mod.dll", kLargePlugin);
         },
         [](const AppStorage& s, const fs::path&) -> Result<void> {
             // The two installs are brought to one Result<void>, dropping what a success carries,
             // so the table can hold both and answer_of can read either.
             auto installed = install_pack_into_profile(s.valheim.packs_dir, s.valheim.profiles_dir, "my-pack", "p1");
             if (!installed) return std::move(installed).error();
             return {};
         }},
        {"a catalog package", "PROFILE_WRITE",
         [](const AppStorage&, const fs::path& dir) {
             testing::write_file(dir / "extracted/plugins/Mod/Mod.dll", kLargePlugin);
         },
         [](const AppStorage& s, const fs::path& dir) -> Result<void> {
             auto installed = install_extracted_package(dir / "extracted", s.valheim.profiles_dir / "p1");
             if (!installed) return std::move(installed).error();
             return {};
         }},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder and storage, so nothing a failed install leaves can reach
        // the next one.
        testing::TempDir dir;
        auto storage = make_app_storage(dir / "data");
        const auto plugins = storage->valheim.profiles_dir / "p1/BepInEx/plugins";
        testing::write_file(plugins / "Mod/Mod.dll", "the player's plugin");
        c.arrange(*storage, dir.path());
        // The limit covers only the install: the 4096-byte plugin was written in full before it,
        // and copying it now fails past 1024 bytes.
        EXPECT_EQ(testing::under_file_size_limit(1024, [&] { return answer_of(c.install(*storage, dir.path())); }),
                  c.code)
            << c.what;
        EXPECT_EQ(testing::read_file_text(plugins / "Mod/Mod.dll"), "the player's plugin") << c.what;
        // Two parents up from plugins is p1 itself, so the whole workspace is searched for
        // half-written temporaries, not just the plugins folder.
        for (const auto& entry : fs::recursive_directory_iterator(plugins.parent_path().parent_path())) {
            EXPECT_FALSE(is_atomic_replace_temporary(entry.path().filename().native()))
                << c.what << " " << entry.path();
        }
    }
}

}  // namespace
}  // namespace tallowbox::valheim
