/*
 * Sends configuration commands through the harness as a name and a JSON argument string, then
 * checks the answers and the files on disk. List and load read; save and the two restores write,
 * and they carry the hash of the contents the caller last saw. A chain of writes therefore has to
 * pass on the hash of what the step before it wrote. Writes also depend on the session slot in the
 * harness's storage, which the last two tests set up by hand.
 */
#include <gtest/gtest.h>

#include "core/hashing.h"
#include "platform/process_list.h"
#include "platform/services.h"
#include "support/command_harness.h"
#include "support/fake_process_list.h"
#include "support/temp_dir.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using Kind = ipc::Answer::Kind;

// Kept apart from the Enabled line so that a test can build the contents it expects after a
// change. It must be defined before kFile, which is built from it when the program starts.
const std::string kMetadata = "[General]\n## On or off.\n# Setting type: Boolean\n# Default value: true\n";
const std::string kFile = kMetadata + "Enabled = false\n";

// Gives profile p1 one settings file, while p2 has no folder until a test makes one. The
// initialiser of workspace reads harness and that of config reads workspace, so the members must
// keep this order.
struct ConfigCommands {
    testing::CommandHarness harness;
    fs::path workspace = harness.storage().valheim.profiles_dir / "p1";
    fs::path config = workspace / "BepInEx/config";

    ConfigCommands() { testing::write_file(config / "a.cfg", kFile); }
    ipc::Answer call(std::string_view name, std::string_view args) { return harness.call(name, args); }
};

TEST(ValheimConfigCommands, ListAndLoadAnswerTheirJsonForms) {
    ConfigCommands c;
    EXPECT_EQ(c.call("list_valheim_configs", R"({"profileId":"p1"})").text,
              R"({"profileId":"p1","workspacePath":")" + c.workspace.string() +
                  R"(","generated":true,"explanation":null,"files":[{"fileName":"a.cfg","generated":true,)"
                  R"("hasPackBaseline":false}]})");
    // A profile without a folder is answered with an empty list and an explanation, not with an
    // error code.
    EXPECT_EQ(c.call("list_valheim_configs", R"({"profileId":"p2"})").text,
              R"({"profileId":"p2","workspacePath":")" + (c.harness.storage().valheim.profiles_dir / "p2").string() +
                  R"(","generated":false,"explanation":"This profile has no isolated configuration folder yet. )"
                  R"(Launch a pack profile or install a pack first.","files":[]})");

    auto loaded = c.call("load_valheim_config", R"({"profileId":"p1","fileName":"a.cfg"})");
    EXPECT_EQ(loaded.kind, Kind::kValue);
    // Inside the raw strings \n is a backslash and an n, which is how JSON escapes the line feeds
    // of kFile. isDirtyFromPack is true although there is no baseline to differ from.
    EXPECT_EQ(loaded.text,
              R"({"fileName":"a.cfg","path":")" + (c.config / "a.cfg").string() + R"(","contentHash":")" +
                  sha256_hex(kFile) +
                  R"(","text":"[General]\n## On or off.\n# Setting type: Boolean\n# Default value: true\n)"
                  R"(Enabled = false\n",)"
                  R"("generated":true,"hasPackBaseline":false,"isDirtyFromPack":true,"entries":[{"section":"General",)"
                  R"("key":"Enabled","value":"false","description":"On or off.","settingType":"Boolean",)"
                  R"("defaultValue":"true","acceptableValues":[],"minValue":null,"maxValue":null,"editor":"toggle",)"
                  R"("packValue":null}]})");

    EXPECT_EQ(c.call("load_valheim_config", R"({"profileId":"p1","fileName":"a/../b.cfg"})").text,
              R"({"code":"INVALID_CONFIG","message":"That configuration file name is not allowed."})");
}

TEST(ValheimConfigCommands, SaveTakesTheRequestAsObjectOrArray) {
    ConfigCommands c;
    // The unknown field extra is ignored, and text may be left out in this mode. A structured save
    // changes the value of Enabled and leaves the comment lines above it alone, which the hash of
    // after confirms.
    auto saved = c.call("save_valheim_config", R"({"profileId":"p1","request":{"fileName":"a.cfg","expectedHash":")" +
                                                   sha256_hex(kFile) +
                                                   R"(","mode":"structured","values":[{"section":"General",)"
                                                   R"("key":"Enabled","value":"true","extra":1}]}})");
    const std::string after = kMetadata + "Enabled = true\n";
    EXPECT_EQ(saved.text, R"({"fileName":"a.cfg","contentHash":")" + sha256_hex(after) + R"(","previousCopyPath":")" +
                              (c.config / "a.cfg.previous").string() + R"(","outsideChangePath":null})");

    // In array form the fields go by position: file name, expected hash, mode, text, values, with
    // null for the part the mode does not use. Putting false back makes the file equal kFile
    // again, which is why the next call sends the hash of kFile.
    auto as_array = c.call("save_valheim_config", R"({"profileId":"p1","request":["a.cfg",")" + sha256_hex(after) +
                                                      R"(","structured",null,[["General","Enabled","false"]]]})");
    EXPECT_EQ(as_array.kind, Kind::kValue) << as_array.text;
    EXPECT_EQ(testing::read_file_text(c.config / "a.cfg"), kFile);

    auto text_mode = c.call("save_valheim_config", R"({"profileId":"p1","request":["a.cfg",")" + sha256_hex(kFile) +
                                                       R"(","text","x = 1\n",null]})");
    EXPECT_EQ(text_mode.kind, Kind::kValue) << text_mode.text;
    EXPECT_EQ(testing::read_file_text(c.config / "a.cfg"), "x = 1\n");
}

TEST(ValheimConfigCommands, RefusesRequestsThatDoNotDecode) {
    ConfigCommands c;
    struct Case {
        std::string request;
        std::string refusal;
    };
    const std::string prefix = "invalid args `request` for command `save_valheim_config`: ";
    // The hash h belongs to no file here, but these requests fail before that could matter. An
    // array must have five elements even where the last ones are null, and a change given as an
    // array takes no more than section, key and value.
    const Case cases[] = {
        {R"("text")", "invalid type: string \"text\", expected struct ConfigSaveRequest"},
        {R"({"fileName":"a.cfg","mode":"text"})", "missing field `expectedHash`"},
        {R"(["a.cfg","h","text"])", "invalid length 3, expected struct ConfigSaveRequest with 5 elements"},
        {R"({"fileName":"a.cfg","expectedHash":"h","mode":"structured","values":[5]})",
         "invalid type: integer `5`, expected struct ConfigValueChange"},
        {R"({"fileName":"a.cfg","expectedHash":"h","mode":"structured","values":[["S","k","v","extra"]]})",
         "invalid length 4, expected fewer elements in array"},
    };
    for (const auto& k : cases) {
        auto answer = c.call("save_valheim_config", R"({"profileId":"p1","request":)" + k.request + "}");
        EXPECT_EQ(answer.kind, Kind::kRefusal) << k.request;
        // A request that does not decode is answered in plain text, not with the JSON object of
        // code and message that other failures give.
        EXPECT_EQ(answer.text, prefix + k.refusal) << k.request;
    }
}

TEST(ValheimConfigCommands, RestoresAnswerTheSaveResult) {
    ConfigCommands c;
    testing::write_file(c.workspace / "pack-baseline/config/a.cfg", "Enabled = pack\n");
    const std::string defaults = kMetadata + "Enabled = true\n";
    auto restore = [&](std::string_view command, const std::string& hash) {
        return c.call(command, R"({"profileId":"p1","fileName":"a.cfg","expectedHash":")" + hash + R"("})");
    };
    // The default comes from the file's own "Default value" comment, the one place in this setup
    // that says true.
    EXPECT_EQ(restore("restore_valheim_mod_defaults", sha256_hex(kFile)).text,
              R"({"fileName":"a.cfg","contentHash":")" + sha256_hex(defaults) + R"(","previousCopyPath":")" +
                  (c.config / "a.cfg.previous").string() + R"(","outsideChangePath":null})");
    EXPECT_EQ(restore("restore_valheim_pack_defaults", sha256_hex(defaults)).text,
              R"({"fileName":"a.cfg","contentHash":")" + sha256_hex("Enabled = pack\n") + R"(","previousCopyPath":")" +
                  (c.config / "a.cfg.previous").string() + R"(","outsideChangePath":null})");
    EXPECT_EQ(testing::read_file_text(c.config / "a.cfg.previous"), defaults);
    // The hash was right for the call before, but the file now holds the pack's version. The
    // restore is refused instead of overwriting contents the caller has not seen.
    EXPECT_EQ(restore("restore_valheim_pack_defaults", sha256_hex(defaults)).text,
              R"({"code":"CONFIG_CHANGED","message":"The file changed outside Tallowbox. Reload it before )"
              R"(restoring pack defaults."})");
    EXPECT_EQ(c.call("restore_valheim_mod_defaults", R"({"profileId":"p1","fileName":"a.cfg"})").kind, Kind::kRefusal);
}

TEST(ValheimConfigCommands, AnUnusableSessionSlotRefusesEveryWrite) {
    ConfigCommands c;
    // With the slot unusable there is no telling whether the profile is in use, and the commands
    // answer that doubt by refusing to write.
    c.harness.storage().valheim.session_slot.lock()->poison();
    auto answer = c.call("save_valheim_config",
                         R"({"profileId":"p1","request":["a.cfg",")" + sha256_hex(kFile) + R"(","text","x",null]})");
    EXPECT_EQ(answer.text, R"({"code":"SESSION_LOCK","message":"Launch state is unavailable."})");
    for (const char* restore : {"restore_valheim_mod_defaults", "restore_valheim_pack_defaults"}) {
        EXPECT_EQ(
            c.call(restore, R"({"profileId":"p1","fileName":"a.cfg","expectedHash":")" + sha256_hex(kFile) + R"("})")
                .text,
            R"({"code":"SESSION_LOCK","message":"Launch state is unavailable."})");
    }
    EXPECT_EQ(testing::read_file_text(c.config / "a.cfg"), kFile);
    // Listing and loading never ask the guard.
    EXPECT_EQ(c.call("load_valheim_config", R"({"profileId":"p1","fileName":"a.cfg"})").kind, Kind::kValue);
}

TEST(ValheimConfigCommands, ALiveSessionMakesOnlyItsOwnProfileReadOnly) {
    constexpr std::uint32_t kGamePid = 4242;
    // Declared before scoped, which holds its address, so that it is destroyed after it.
    testing::FakeProcessList processes;
    platform::ScopedPlatform scoped{{.processes = &processes}};
    processes.add({kGamePid, "valheim.exe"});
    ConfigCommands c;
    // p2 gets the same contents as p1, so one request fits both and the profile id is the one
    // thing that differs.
    testing::write_file(c.harness.storage().valheim.profiles_dir / "p2/BepInEx/config/a.cfg", kFile);
    auto session = std::make_shared<ValheimSession>();
    session->profile_id = "p1";
    session->process_id = kGamePid;
    session->mode = ValheimLaunchMode::kProfile;
    **c.harness.storage().valheim.session_slot.lock() = session;

    // The mode is text but the text is null, which the command accepts: saves that get past the
    // session check answer kValue.
    auto save = [&](const std::string& profile) {
        return c.call("save_valheim_config", R"({"profileId":")" + profile + R"(","request":["a.cfg",")" +
                                                 sha256_hex(kFile) + R"(","text",null,null]})");
    };
    EXPECT_EQ(save("p1").text,
              R"({"code":"PROFILE_RUNNING","message":"Configuration is read-only while this profile is running. )"
              R"(Exit the game, then edit again."})");
    EXPECT_EQ(save("p2").kind, Kind::kValue);
    for (const char* restore : {"restore_valheim_mod_defaults", "restore_valheim_pack_defaults"}) {
        EXPECT_EQ(
            c.call(restore, R"({"profileId":"p1","fileName":"a.cfg","expectedHash":")" + sha256_hex(kFile) + R"("})")
                .text,
            R"({"code":"PROFILE_RUNNING","message":"Configuration is read-only while this profile is )"
            R"(running."})");
    }
    // Had the refused save or restores begun their work, a previous copy would lie here.
    EXPECT_FALSE(fs::exists(c.config / "a.cfg.previous"));

    // The session stays in the slot and just its process is gone. The guard therefore goes by the
    // process list, and a session left over from an ended game does not keep the profile
    // read-only.
    processes.remove(kGamePid);
    EXPECT_EQ(save("p1").kind, Kind::kValue);
}

}  // namespace
}  // namespace tallowbox
