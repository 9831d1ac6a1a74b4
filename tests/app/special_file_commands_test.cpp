#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/display_path.h"
#include "support/command_harness.h"
#include "support/json_quote.h"
#include "support/kenshi_fixture.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "valheim/packs/pack_fixture.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Kind = ipc::Answer::Kind;
using testing::json_quoted;

// What one command copies, laid out under `root`: its arguments, and where in the copied tree the
// strange file goes.
struct Layout {
    std::string args;
    fs::path strange;
};

struct Case {
    std::string command;
    Layout (*arrange)(testing::CommandHarness& harness, const fs::path& root);
    std::string code;
    std::string before;  // the message up to the file's name
    std::string after;   // and after it
};

constexpr std::string_view kPackAfter = " is a named pipe, socket or device, not a file. Remove it, then try again.";

Layout pack_import(testing::CommandHarness&, const fs::path& root) {
    valheim::testing_packs::make_bepinex_source(root / "source");
    return {R"({"sourcePath":)" + json_quoted(root / "source") + R"(,"name":"My Pack"})",
            root / "source/BepInEx/plugins/zeta/strange"};
}

Layout pack_install(testing::CommandHarness& harness, const fs::path&) {
    const auto pack = harness.storage().valheim.packs_dir / "my-pack";
    valheim::testing_packs::make_library_pack(pack);
    return {R"({"packId":"my-pack","profileId":"p1"})", pack / "plugins/zeta/strange"};
}

// Installs the mod downloads/Dark into the Kenshi folder game, both under `root`.
std::string kenshi_install_args(const fs::path& root) {
    return R"({"profileId":"p1","installationPath":)" + json_quoted(root / "game") + R"(,"sourceFolder":)" +
           json_quoted(root / "downloads/Dark") + "}";
}

Layout kenshi_mod_install(testing::CommandHarness&, const fs::path& root) {
    testing::make_valid_kenshi(root / "game");
    testing::make_kenshi_mod(root / "downloads", "Dark", {"Dark.mod", "textures/a.dds"});
    return {kenshi_install_args(root), root / "downloads/Dark/textures/strange"};
}

// The installed copy holds it: the backup made before the replace reads it.
Layout kenshi_mod_backup(testing::CommandHarness&, const fs::path& root) {
    testing::make_valid_kenshi(root / "game");
    testing::make_kenshi_mod(root / "downloads", "Dark", {"Dark.mod"});
    testing::make_kenshi_mod(root / "game/mods", "Dark", {"Dark.mod", "textures/a.dds"});
    return {kenshi_install_args(root), root / "game/mods/Dark/textures/strange"};
}

Layout kenshi_pack_apply(testing::CommandHarness&, const fs::path& root) {
    testing::make_valid_kenshi(root / "game");
    testing::make_kenshi_mod(root / "pack", "Dark", {"Dark.mod"});
    testing::make_kenshi_mod(root / "pack", "Light", {"Light.mod"});
    return {R"({"profileId":"p1","installationPath":)" + json_quoted(root / "game") + R"(,"packFolder":)" +
                json_quoted(root / "pack") + "}",
            root / "pack/Light/strange"};
}

// Each command that copies a tree the player picked or holds answers at once with its own error
// naming a named pipe, socket or device in it, and after the file is gone the same call succeeds:
// nothing waited on the file and nothing kept the command's slots.
TEST(SpecialFileCommands, EachCopyingCommandRefusesAPipeSocketOrDeviceNamingItAndThenWorks) {
    const std::string kModBefore = "Tallowbox could not read that mod folder: ";
    const std::string kModAfter = " is a named pipe, socket or device, not a file. Remove it, then try again.";
    const Case cases[] = {
        {"import_valheim_pack", pack_import, "PACK_READ",
         "Tallowbox cannot copy pack files: ", std::string(kPackAfter)},
        {"install_valheim_pack", pack_install, "PACK_READ",
         "Tallowbox cannot copy pack files: ", std::string(kPackAfter)},
        {"install_kenshi_mod_folder", kenshi_mod_install, "MOD_SOURCE_INVALID", kModBefore, kModAfter},
        {"install_kenshi_mod_folder", kenshi_mod_backup, "MOD_SOURCE_INVALID", kModBefore, kModAfter},
        {"apply_kenshi_pack_folder", kenshi_pack_apply, "MOD_SOURCE_INVALID", kModBefore, kModAfter},
    };
    for (auto kind : testing::kSpecialFiles) {
        for (const auto& c : cases) {
            testing::CommandHarness harness;
            testing::TempDir root;
            auto layout = c.arrange(harness, root.path());
            const std::string what = c.command + " of " + layout.strange.string();
            if (!testing::make_special_file(layout.strange, kind)) {
                ASSERT_EQ(kind, testing::SpecialFile::kDevice) << what;
                continue;  // no right to make device nodes here
            }
            auto refused = testing::answer_without_waiting_on(harness.start(c.command, layout.args), layout.strange);
            EXPECT_EQ(refused.text, R"({"code":")" + c.code + R"(","message":)" +
                                        json_quoted(c.before + display_path(layout.strange) + c.after) + "}")
                << what;
            fs::remove(layout.strange);
            auto answered = harness.call(c.command, layout.args);
            EXPECT_EQ(answered.kind, Kind::kValue) << what << ": " << answered.text;
        }
    }
}

// The pack folder's own manifest is read only for its game builds: one that is not a file is
// passed over like one that cannot be read, without waiting on it.
TEST(SpecialFileCommands, APackImportPassesOverAManifestThatIsNoFile) {
    for (auto kind : testing::kSpecialFiles) {
        testing::CommandHarness harness;
        testing::TempDir root;
        auto layout = pack_import(harness, root.path());
        const auto strange = root / "source/tallowbox-pack.json";
        if (!testing::make_special_file(strange, kind)) {
            ASSERT_EQ(kind, testing::SpecialFile::kDevice);
            continue;  // no right to make device nodes here
        }
        auto imported = testing::answer_without_waiting_on(harness.start("import_valheim_pack", layout.args), strange);
        EXPECT_EQ(imported.kind, Kind::kValue) << testing::special_file_name(kind) << ": " << imported.text;
    }
}

}  // namespace
}  // namespace tallowbox
