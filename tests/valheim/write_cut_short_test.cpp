#include <gtest/gtest.h>

#include <string>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_fixture.h"
#include "valheim/packs/pack_import.h"
#include "valheim/session/doorstop_bootstrap.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::answer_of;
using tallowbox::testing::holds_temporaries;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

// Below the Doorstop configuration and a manifest of many files, above each file copied.
constexpr std::uint64_t kLimit = 256;

// Each step writes more than the limit over a file that is already there; cut short, it fails and
// leaves that file as it was.
TEST(ValheimWriteCutShort, TheFileBeingReplacedStaysWhole) {
    struct Case {
        std::string what;
        fs::path file;  // relative to the test's folder
        std::string code;
        void (*arrange)(const fs::path& dir);  // before the limit holds
        Result<void> (*step)(const fs::path& dir);
    };
    const Case cases[] = {
        {"the game's Doorstop configuration", "game/doorstop_config.ini", "DOORSTOP_BOOTSTRAP",
         [](const fs::path& dir) { write_file(dir / "game/winhttp.dll", "installed earlier"); },
         [](const fs::path& dir) { return install_doorstop_bootstrap(dir / "game"); }},
        // Imported again from a folder whose many configuration files make a long manifest.
        {"a library pack's manifest", "packs/my-pack/tallowbox-pack.json", "PROFILE_WRITE",
         [](const fs::path& dir) {
             testing_packs::make_bepinex_source(dir / "source");
             for (int i = 0; i < 20; ++i) write_file(dir / "source/BepInEx/config" / (std::to_string(i) + ".cfg"), "");
         },
         [](const fs::path& dir) -> Result<void> {
             auto imported = import_pack_folder(dir / "packs", (dir / "source").string(), "My Pack");
             if (!imported) return std::move(imported).error();
             return {};
         }},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        const auto file = dir / c.file;
        write_file(file, "what was there before");
        c.arrange(dir.path());
        EXPECT_EQ(testing::under_file_size_limit(kLimit, [&] { return answer_of(c.step(dir.path())); }), c.code)
            << c.what;
        EXPECT_EQ(read_file_text(file), "what was there before") << c.what;
        EXPECT_FALSE(holds_temporaries(file.parent_path())) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::valheim
