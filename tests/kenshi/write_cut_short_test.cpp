#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "json/json.h"
#include "kenshi/play/last_applied.h"
#include "kenshi/play/play_preparation.h"
#include "kenshi/play/plugin_list.h"
#include "kenshi/profiles/profile_mods_cfg.h"
#include "support/file_size_limit.h"
#include "support/kenshi_fixture.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;
using tallowbox::testing::answer_of;
using tallowbox::testing::holds_temporaries;
using tallowbox::testing::read_file_text;
using tallowbox::testing::write_file;

using World = testing::KenshiWorld;

constexpr std::uint64_t kLimit = 1024;

// A load order whose text is well past the limit.
std::string long_load_order() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "module-" + std::to_string(i) + ".mod\n";
    return text;
}

// A Play record whose text is well past the limit.
LastAppliedProfile long_record(const std::string& profile_id) {
    return {profile_id, std::string(2 * kLimit, 'n'), false, "2026-12-12T18:59:40+00:00", "/b", "/game", 1};
}

// Each step writes more than the limit over a file the player already has; cut short, it fails
// and leaves that file as it was.
TEST(KenshiWriteCutShort, TheFileBeingReplacedStaysWhole) {
    struct Case {
        std::string what;
        fs::path (*file)(const World& w);
        std::string before;  // the player's file
        std::string code;
        void (*arrange)(const World& w);  // before the limit holds
        std::function<Result<void>(const World& w)> step;
    };
    auto no_arrangement = [](const World&) {};
    auto profile_file = [](const World& w) { return w.profiles / "p1" / "mods.cfg"; };
    const Case cases[] = {
        {"the profile's load order", profile_file, "a.mod\n", "PROFILE_WRITE", no_arrangement,
         [](const World& w) -> Result<void> {
             std::vector<std::string> modules;
             for (int i = 0; i < 200; ++i) modules.push_back("module-" + std::to_string(i) + ".mod");
             auto set = replace_profile_load_order(w.profiles, "p1", modules);
             if (!set) return std::move(set).error();
             return {};
         }},
        {"the profile's load order synced from the game", profile_file, "a.mod\n", "PROFILE_WRITE",
         [](const World& w) { write_file(w.game / "data" / "mods.cfg", long_load_order()); },
         [](const World& w) -> Result<void> {
             auto synced = sync_profile_mods_cfg(w.profiles, "p1", w.game);
             if (!synced) return std::move(synced).error();
             return {};
         }},
        {"the game's load order at Play", [](const World& w) { return w.game / "data" / "mods.cfg"; }, "a.mod\n",
         "CONFIG_WRITE", [](const World& w) { write_file(w.profiles / "p1" / "mods.cfg", long_load_order()); },
         [](const World& w) -> Result<void> {
             auto played = apply_kenshi_profile_for_play(w.game, w.backups, w.profiles, "p1", "P1", false);
             if (!played) return std::move(played).error();
             return {};
         }},
        // Past the limit already, so that adding a line to it is cut short.
        {"the game's plugin list", [](const World& w) { return w.game / "Plugins_x64.cfg"; },
         "Plugin=Other\n" + long_load_order(), "CONFIG_WRITE", no_arrangement,
         [](const World& w) { return sync_re_kenshi_plugin_line(w.game / "Plugins_x64.cfg", true); }},
        // The last Play's record names its backup: cut, it would read as no record at all.
        {"the last Play record", [](const World& w) { return last_applied_file(w.backups); },
         json::write_pretty(LastAppliedProfile{"p0", "P0", false, "2026-12-11T10:00:00+00:00", "/b", "/game", 1}),
         "STATE_WRITE", no_arrangement,
         [](const World& w) { return write_last_applied_record(w.backups, long_record("p1")); }},
    };
    for (const auto& c : cases) {
        World w;
        const fs::path file = c.file(w);
        write_file(file, c.before);
        c.arrange(w);
        EXPECT_EQ(testing::under_file_size_limit(kLimit, [&] { return answer_of(c.step(w)); }), c.code) << c.what;
        EXPECT_EQ(read_file_text(file), c.before) << c.what;
        EXPECT_FALSE(holds_temporaries(file.parent_path())) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::kenshi
