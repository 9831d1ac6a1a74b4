#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/files/fs_error.h"
#include "support/once_at_step.h"
#include "valheim/config/config_files.h"
#include "valheim/config/config_fixture.h"
#include "valheim/config/config_restore.h"
#include "valheim/config/config_save.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;
using testing_config::ConfigProfile;

const std::string kCheckedFile =
    "[General]\n"
    "# Default value: true\n"
    "Enabled = false\n";
const std::string kPlayersText = "[General]\nEnabled = false\nAdded = by hand\n";

using Write = std::function<Result<ConfigSaveResult>(const ConfigProfile&)>;

// A save or a restore, checked against the file as first written, during which the player saves
// the file by rename: their text stays, as the previous copy, and the answer says so and where; the
// new text is in the file. Without a save meanwhile, the answer names no outside change.
TEST(ConfigSavedMeanwhile, ThePlayersTextIsKeptWhereTheAnswerSays) {
    const std::string hash = ConfigProfile::hash(kCheckedFile);
    auto text_save = [&](const ConfigProfile& p) {
        return save_plugin_config_file(
            p.profiles, "p1", ConfigSaveRequest{"a.cfg", hash, "text", std::string("whole = new\n"), {}}, false);
    };
    auto plugin_defaults = [&](const ConfigProfile& p) {
        return restore_plugin_default_values(p.profiles, RestoreRequest{"p1", "a.cfg", hash, false});
    };
    auto pack_defaults = [&](const ConfigProfile& p) {
        return restore_pack_default_file(p.profiles, RestoreRequest{"p1", "a.cfg", hash, false});
    };
    const struct {
        std::string what;
        Write write;
        std::string written;
    } writes[] = {
        {"a text save", text_save, "whole = new\n"},
        {"a restore of plugin defaults", plugin_defaults, "[General]\n# Default value: true\nEnabled = true\n"},
        {"a restore of pack defaults", pack_defaults, "[General]\nEnabled = pack\n"},
    };
    const struct {
        std::string what;
        std::optional<std::string> at;  // the name whose first rename the player's save comes before
    } moments[] = {{"no save meanwhile", std::nullopt},
                   {"saved before the previous copy is made", "a.cfg.previous"},
                   {"saved as the new text takes the file's place", "a.cfg"}};
    for (const auto& write : writes) {
        for (const auto& moment : moments) {
            const auto what = write.what + ", " + moment.what;
            ConfigProfile p;
            p.put_config("a.cfg", kCheckedFile);
            p.put_config("a.cfg.previous", "an earlier save");
            p.put_baseline("a.cfg", "[General]\nEnabled = pack\n");
            // A text editor's save of the file, made once, at the writer's first rename that names
            // `at`.
            std::optional<testing::OnceAtStep> player;
            if (moment.at) {
                player.emplace([at = p.config / *moment.at](
                                   FsStep step, const fs::path& path) { return step == FsStep::kRename && path == at; },
                               [&] { testing::save_by_rename(p.config / "a.cfg", kPlayersText); });
            }
            auto written = write.write(p);
            const bool saved_meanwhile = player && player->done();
            player.reset();
            ASSERT_TRUE(written.ok()) << what << ": " << written.error().message;
            EXPECT_EQ(saved_meanwhile, moment.at.has_value()) << what;
            EXPECT_EQ(p.config_text("a.cfg"), write.written) << what;
            EXPECT_EQ(written->content_hash, ConfigProfile::hash(write.written)) << what;
            const auto previous = (p.config / "a.cfg.previous").string();
            EXPECT_EQ(written->previous_copy_path, previous) << what;
            if (saved_meanwhile) {
                EXPECT_EQ(written->outside_change_path, previous) << what;
                EXPECT_EQ(p.config_text("a.cfg.previous"), kPlayersText) << what;
            } else {
                EXPECT_EQ(written->outside_change_path, std::nullopt) << what;
                EXPECT_EQ(p.config_text("a.cfg.previous"), kCheckedFile) << what;
            }
            EXPECT_EQ(testing::names_in(p.config), (std::vector<std::string>{"a.cfg", "a.cfg.previous"})) << what;
        }
    }
}

}  // namespace
}  // namespace tallowbox::valheim
