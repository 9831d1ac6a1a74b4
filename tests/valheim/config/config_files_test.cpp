/*
 * Runs the listing, loading and writing of configuration files against folders that a
 * ConfigProfile supplies, with p1 as the profile. Results carry either a value or a CommandError
 * whose code and message are compared in full. A ScopedFsFault makes a chosen file step fail below
 * a path for as long as it lives, so its place and lifetime within a test matter. Writes are
 * checked from three sides: what a good one leaves, what a failed one leaves, and what a process
 * killed in the middle leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/disk_full.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/fs_error.h"
#include "support/kill_loop.h"
#include "valheim/config/config_files.h"
#include "valheim/config/config_fixture.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using testing_config::ConfigProfile;

std::vector<std::string> names(const ConfigFileList& list) {
    std::vector<std::string> out;
    for (const auto& file : list.files) out.push_back(file.file_name);
    return out;
}

// Uses expectations, not assertions, so a wrong code still lets the message be compared.
void expect_error(const CommandError& error, std::string_view code, std::string_view message) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.message, message);
}

TEST(ConfigList, ExplainsWhyThereIsNothingToEdit) {
    ConfigProfile p;
    // The explanation follows how far the folders have got: no workspace, a workspace without a
    // configuration folder, then an empty configuration folder. None of the three is an error, and
    // the checks depend on the folders being made in this order.
    auto no_workspace = list_plugin_config_files(p.profiles, "p1");
    ASSERT_TRUE(no_workspace.ok());
    EXPECT_EQ(no_workspace->profile_id, "p1");
    EXPECT_EQ(no_workspace->workspace_path, p.workspace.string());
    EXPECT_FALSE(no_workspace->generated);
    EXPECT_EQ(no_workspace->explanation,
              "This profile has no isolated configuration folder yet. Launch a pack profile or install a pack first.");

    fs::create_directories(p.workspace);
    EXPECT_EQ(list_plugin_config_files(p.profiles, "p1")->explanation,
              "Plugin configuration files are created the first time this profile launches with BepInEx. Launch "
              "once, then return here to edit them.");

    fs::create_directories(p.config);
    auto empty = list_plugin_config_files(p.profiles, "p1");
    EXPECT_FALSE(empty->generated);
    EXPECT_TRUE(empty->files.empty());
    EXPECT_EQ(empty->explanation,
              "No configuration files are present yet. Launch this profile once so BepInEx can generate them.");
}

TEST(ConfigList, ListsSettingsFilesInCaseInsensitiveOrder) {
    ConfigProfile p;
    // Extensions match in either case, and the end of the name decides: x.cfg.previous has .cfg
    // inside it but is left out, as are the other copies, the text file and the temporary names.
    for (const char* name : {"B.cfg", "a.cfg", "c.CFG", "x.cfg.previous", "y.cfg.bak", "z.txt", "notes.yaml", "w.YML",
                             "v.cfg.last-good", ".tmpAbc123", ".tallowbox-tmp-Abc123"}) {
        p.put_config(name, "k = 1");
    }
    // Has a fitting extension but is a folder, so it must not be listed.
    fs::create_directories(p.config / "sub.cfg");
    p.put_baseline("B.cfg", "k = 0");
    fs::create_directories(p.baseline / "a.cfg");

    auto list = list_plugin_config_files(p.profiles, "p1");
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->profile_id, "p1");
    EXPECT_TRUE(list->generated);
    EXPECT_EQ(list->explanation, std::nullopt);
    // Plain byte order would put B.cfg first, since capitals sort before small letters in ASCII.
    EXPECT_EQ(names(*list), (std::vector<std::string>{"a.cfg", "B.cfg", "c.CFG", "notes.yaml", "w.YML"}));
    EXPECT_EQ(list->files[0], (ConfigFileSummary{"a.cfg", true, false}));  // a folder is no baseline
    EXPECT_EQ(list->files[1], (ConfigFileSummary{"B.cfg", true, true}));
}

TEST(ConfigList, FailuresOfTheIdAndTheFolder) {
    ConfigProfile p;
    fs::create_directories(p.config);
    expect_error(list_plugin_config_files(p.profiles, "../p1").error(), "INVALID_PROFILE",
                 "This profile cannot be opened on disk.");
    // The fault lasts to the end of the test, so a check that needs a readable folder has to go
    // before it.
    ScopedFsFault fault(FsStep::kList, p.config, std::errc::io_error);
    expect_error(list_plugin_config_files(p.profiles, "p1").error(), "CONFIG_READ",
                 "Tallowbox cannot read the profile configuration folder.");
}

TEST(ConfigLoad, AnswersTheDocumentWithHashAndPackValues) {
    ConfigProfile p;
    // C3 A9 is valid UTF-8 and must come through unchanged. The lone FF is not, and turns into the
    // replacement character EF BF BD in the text.
    const std::string bytes = "[S]\nname = caf\xC3\xA9\nbad = \xFF\n";
    p.put_config("a.cfg", bytes);
    p.put_baseline("a.cfg", "[S]\nname = pack\n");

    auto document = load_plugin_config_file(p.profiles, "p1", "  a.cfg ");
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document->file_name, "a.cfg");
    EXPECT_EQ(document->path, (p.config / "a.cfg").string());
    // The hash is taken over the raw bytes, not over the repaired text. Hashing document->text
    // would give another value for this file, so a caller has to send back content_hash itself.
    EXPECT_EQ(document->content_hash, ConfigProfile::hash(bytes));
    EXPECT_EQ(document->text, "[S]\nname = caf\xC3\xA9\nbad = \xEF\xBF\xBD\n");
    EXPECT_TRUE(document->generated);
    EXPECT_TRUE(document->has_pack_baseline);
    EXPECT_TRUE(document->is_dirty_from_pack);
    ASSERT_EQ(document->entries.size(), 2u);
    EXPECT_EQ(document->entries[0].pack_value, "pack");
    EXPECT_EQ(document->entries[1].pack_value, std::nullopt);

    p.put_baseline("a.cfg", bytes);
    auto clean = load_plugin_config_file(p.profiles, "p1", "a.cfg");
    EXPECT_FALSE(clean->is_dirty_from_pack);

    // An unreadable baseline is no baseline.
    ScopedFsFault fault(FsStep::kRead, p.baseline, std::errc::io_error);
    auto unreadable = load_plugin_config_file(p.profiles, "p1", "a.cfg");
    ASSERT_TRUE(unreadable.ok());
    EXPECT_FALSE(unreadable->has_pack_baseline);
    EXPECT_TRUE(unreadable->is_dirty_from_pack);
}

TEST(ConfigLoad, RefusesMissingUnreadableAndLargeFiles) {
    ConfigProfile p;
    // A file of exactly the limit still loads; one byte more is refused.
    p.put_config("exact.cfg", std::string(kConfigFileLimit, 'a'));
    p.put_config("large.cfg", std::string(kConfigFileLimit + 1, 'a'));
    fs::create_directories(p.config / "folder.cfg");
    EXPECT_TRUE(load_plugin_config_file(p.profiles, "p1", "exact.cfg").ok());

    const std::string missing =
        "That configuration file is not in this profile. Launch the profile if the plugin has not created it yet.";
    expect_error(load_plugin_config_file(p.profiles, "p1", "large.cfg").error(), "CONFIG_SIZE",
                 "That configuration file is too large to edit here.");
    expect_error(load_plugin_config_file(p.profiles, "p1", "none.cfg").error(), "CONFIG_MISSING", missing);
    // A folder of that name is answered like a file that is not there.
    expect_error(load_plugin_config_file(p.profiles, "p1", "folder.cfg").error(), "CONFIG_MISSING", missing);
    expect_error(load_plugin_config_file(p.profiles, "p1", "../p1/x.cfg").error(), "INVALID_CONFIG",
                 "That configuration file name is not allowed.");
    expect_error(load_plugin_config_file(p.profiles, "..", "exact.cfg").error(), "INVALID_PROFILE",
                 "This profile cannot be opened on disk.");
    ScopedFsFault fault(FsStep::kRead, p.config, std::errc::io_error);
    expect_error(load_plugin_config_file(p.profiles, "p1", "exact.cfg").error(), "CONFIG_READ",
                 "Tallowbox cannot read that configuration file.");
}

TEST(ConfigText, IsTheLoadsTextAndHashWithItsErrors) {
    ConfigProfile p;
    // The full load is the reference here. The text-only read must agree with it on carriage
    // returns, on a replaced byte and on an empty file.
    for (const std::string bytes : {"[S]\r\nname = caf\xC3\xA9\r\n", "[S]\nbad = \xFF\n", ""}) {
        p.put_config("a.cfg", bytes);
        auto document = load_plugin_config_file(p.profiles, "p1", "a.cfg");
        auto text = read_plugin_config_text(p.profiles, "p1", " a.cfg");
        ASSERT_TRUE(document.ok() && text.ok());
        EXPECT_EQ(text->text, document->text);
        EXPECT_EQ(text->content_hash, document->content_hash);
    }
    for (const auto& [name, code] :
         {std::pair{"none.cfg", "CONFIG_MISSING"}, std::pair{"../x.cfg", "INVALID_CONFIG"}}) {
        auto document = load_plugin_config_file(p.profiles, "p1", name);
        auto text = read_plugin_config_text(p.profiles, "p1", name);
        // Both calls must have failed before error() is read on either.
        ASSERT_FALSE(document.ok() || text.ok());
        EXPECT_EQ(text.error().code, code);
        EXPECT_EQ(text.error().message, document.error().message);
    }
}

TEST(ConfigWrite, KeepsThePreviousVersionBesideTheFile) {
    ConfigProfile p;
    // The suffix goes after the whole name, so an extension is kept and a name without one works
    // too.
    struct Case {
        std::string name, previous;
    };
    for (const auto& c : {Case{"a.cfg", "a.cfg.previous"}, Case{"settings.ini", "settings.ini.previous"},
                          Case{"README", "README.previous"}}) {
        p.put_config(c.name, "first");
        auto saved = write_plugin_config_file(p.profiles, "p1", " " + c.name, "second", ConfigProfile::hash("first"));
        ASSERT_TRUE(saved.ok()) << c.name;
        EXPECT_EQ(saved->file_name, c.name);
        EXPECT_EQ(saved->content_hash, ConfigProfile::hash("second"));
        EXPECT_EQ(saved->previous_copy_path, (p.config / c.previous).string());
        EXPECT_EQ(saved->outside_change_path, std::nullopt);
        // One earlier version is kept: after first, second and third the copy holds second, and
        // first is gone. The expected hash is that of second, the contents at this moment.
        ASSERT_TRUE(write_plugin_config_file(p.profiles, "p1", c.name, "third", ConfigProfile::hash("second")).ok());
        EXPECT_EQ(p.config_text(c.name), "third");
        EXPECT_EQ(p.config_text(c.previous), "second");
    }
    fs::create_directories(p.config);
    // The file does not exist yet, and the caller sends the hash of empty text. With nothing to
    // keep, there is no previous copy to name.
    auto fresh = write_plugin_config_file(p.profiles, "p1", "new.cfg", "x", ConfigProfile::hash(""));
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh->previous_copy_path, std::nullopt);
    EXPECT_EQ(fresh->outside_change_path, std::nullopt);
    EXPECT_EQ(p.config_text("new.cfg"), "x");
}

TEST(ConfigWrite, EachFailingStepLeavesTheFileAsItWas) {
    struct Case {
        // Each refused step with its scope below the configuration folder, empty for all of it.
        std::vector<std::pair<FsStep, std::string>> refused;
        std::string message;
        std::errc error = std::errc::io_error;  // a full disk is named after the message
    };
    // Each leaves the earlier previous copy too.
    const Case cases[] = {
        {{{FsStep::kRename, "a.cfg.previous"}}, "Tallowbox could not keep a previous copy of this file."},
        {{{FsStep::kOpen, ""}}, "Tallowbox cannot write a temporary configuration file."},
        {{{FsStep::kWrite, ""}}, "Tallowbox cannot write configuration text."},
        {{{FsStep::kWrite, ""}}, "Tallowbox cannot write configuration text.", std::errc::no_space_on_device},
        {{{FsStep::kRename, "a.cfg"}}, "Tallowbox cannot replace the configuration file. It was left as it was."},
    };
    // Each row gets its own profile, because the folder's full contents are checked at the end.
    for (const auto& c : cases) {
        ConfigProfile p;
        p.put_config("a.cfg", "original");
        p.put_config("a.cfg.previous", "older");
        {
            // The faults end with this block, so the checks after it read through a working file
            // system. Keeping them in a vector lets a row refuse several steps at once.
            std::vector<std::unique_ptr<ScopedFsFault>> faults;
            for (const auto& [step, scope] : c.refused) {
                faults.push_back(std::make_unique<ScopedFsFault>(step, p.config / scope, c.error));
            }
            auto saved = write_plugin_config_file(p.profiles, "p1", "a.cfg", "new", ConfigProfile::hash("original"));
            ASSERT_FALSE(saved.ok()) << c.message;
            const bool full = c.error == std::errc::no_space_on_device;
            // A full disk adds a sentence about space to the step's message, while an I/O error
            // leaves that message bare.
            expect_error(saved.error(), "CONFIG_WRITE", full ? c.message + " " + no_space_left(p.config) : c.message);
        }
        // This matters most when the rename onto a.cfg fails: the previous copy must still say
        // older, not original, so a save that did not happen does not cost the user the earlier
        // version.
        EXPECT_EQ(p.config_text("a.cfg"), "original");
        EXPECT_EQ(p.config_text("a.cfg.previous"), "older");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(p.config)) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        // The list must match exactly, so a temporary file left behind by a failed save makes the
        // row fail.
        EXPECT_EQ(left, (std::vector<std::string>{"a.cfg", "a.cfg.previous"})) << c.message;
    }
}

TEST(ConfigWriteCrash, ASaverKilledAtAnyMomentLeavesTheFileAndItsPreviousCopyWhole) {
    ConfigProfile p;
    // Sizes differ widely, so a cut-off or mixed write cannot pass for any of them.
    const std::vector<std::string> texts = {std::string(40'000, 'a'), "b\n", std::string(250'000, 'c'),
                                            std::string(9'000, 'd')};
    // Both files start out as one of the texts, so the check holds even if the writer is killed
    // before its first save is done.
    p.put_config("a.cfg", texts[0]);
    p.put_config("a.cfg.previous", texts[1]);
    // Compares whole contents, so a file passes if it equals one of the four texts from the first
    // byte to the last.
    auto is_saved = [&](const std::string& name) {
        return std::find(texts.begin(), texts.end(), p.config_text(name)) != texts.end();
    };
    // The first function is the work to be killed. It steps through the texts by round and i, so
    // round 1 with i 2 gives index 3, the text of 9,000 d's, and neighbouring writes differ in
    // size. Its empty hash matches no contents. The second function looks at the two files for a
    // round.
    tallowbox::testing::kill_while_repeating(
        40,
        [&](int round, int i) {
            // What came out is not looked at here.
            return write_plugin_config_file(p.profiles, "p1", "a.cfg", texts[(round + i) % texts.size()], "").ok();
        },
        [&](int round) {
            EXPECT_TRUE(is_saved("a.cfg")) << "round " << round;
            EXPECT_TRUE(is_saved("a.cfg.previous")) << "round " << round;
        });
    // A kill between creating and renaming a temporary file may leave it behind; nothing else appears.
    for (const auto& entry : fs::directory_iterator(p.config)) {
        auto name = entry.path().filename().string();
        // Leftovers are recognised by name, so a stray file with an unknown name pattern fails the
        // test.
        EXPECT_TRUE(name == "a.cfg" || name == "a.cfg.previous" || is_tallowbox_temporary(name)) << name;
    }
}

}  // namespace
}  // namespace tallowbox::valheim
