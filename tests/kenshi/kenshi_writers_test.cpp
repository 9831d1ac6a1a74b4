#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/files/fs_error.h"
#include "core/files/later_removal.h"
#include "kenshi/discovery/kenshi_mod_scan.h"
#include "kenshi/kenshi_slots.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/mods/mod_folder_install.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/shared_install_status.h"
#include "support/command_harness.h"
#include "support/json_quote.h"
#include "support/kenshi_fixture.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::contents_at;
using testing::json_quoted;
using testing::names_in;
using testing::read_file_text;
using testing::write_file;

constexpr int kWriterRounds = 40;

// A mod folder <root>/<label>/<name> of `files` small files and its module whose bytes say which version it is, so a
// folder or backup that mixes two versions matches neither.
fs::path make_mod_version(const fs::path& root, const std::string& label, const std::string& name, int files) {
    auto folder = root / label / name;
    write_file(folder / (name + ".mod"), label);
    for (int i = 0; i < files; ++i)
        write_file(folder / "data" / (std::to_string(i) + ".bin"), label + std::to_string(i));
    return folder;
}

struct KenshiWriters {
    testing::CommandHarness harness;
    fs::path game = harness.data_dir().parent_path() / "game";
    fs::path sources = harness.data_dir().parent_path() / "sources";

    KenshiWriters() { testing::make_valid_kenshi(game); }

    // `installation`: how the call spells the game's folder; empty: as `game`.
    std::string install_args(const std::string& profile, const fs::path& source, std::string installation = {}) const {
        if (installation.empty()) installation = game.string();
        return R"({"profileId":")" + profile + R"(","installationPath":)" + json_quoted(installation) +
               R"(,"sourceFolder":)" + json_quoted(source) + "}";
    }
    std::string set_args(const std::string& profile, const std::string& modules) const {
        return R"({"profileId":")" + profile + R"(","modules":)" + modules + "}";
    }
    std::string mods_cfg(const std::string& profile) {
        return read_file_text(harness.storage().kenshi.profiles_dir / profile / "mods.cfg");
    }
};

// A long load order: a profile of a heavily modded game, and the time a read-change-write of it
// takes, in which an unqueued writer's change would be lost.
std::vector<std::string> long_order(const std::string& prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i) + ".mod");
    return names;
}

std::string lines_of(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + "\n";
    return text;
}

std::string json_list(const std::vector<std::string>& names) {
    std::string text = "[";
    for (const auto& name : names) text += (text.size() > 1 ? ",\"" : "\"") + name + "\"";
    return text + "]";
}

// Holds the thread that takes the `at`th file step (core/files/fs_error.h's watch_fs_steps) until
// let go, so that calls sent meanwhile arrive at exactly that point of the first call's work.
class HeldAtStep {
public:
    explicit HeldAtStep(int at) : at_(at) {
        held_at_step = this;
        watch_fs_steps([](FsStep, const fs::path&) { held_at_step->on_step(); });
    }
    ~HeldAtStep() { watch_fs_steps(nullptr); }
    HeldAtStep(const HeldAtStep&) = delete;
    HeldAtStep& operator=(const HeldAtStep&) = delete;

    void on_step() {
        if (seen_.fetch_add(1) + 1 != at_) return;
        std::unique_lock lock(mutex_);
        // The work ended in fewer steps: this one is someone else's, never held.
        if (ended_) return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return let_go_; });
    }
    void ended() {
        set([&] { ended_ = true; });
    }
    // Whether the step came: false when the work ended before it.
    bool wait_held() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_ || ended_; });
        return held_;
    }
    void let_go() {
        set([&] { let_go_ = true; });
    }

private:
    template <class Change>
    void set(Change change) {
        std::lock_guard lock(mutex_);
        change();
        changed_.notify_all();
    }
    const int at_;
    std::atomic<int> seen_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool ended_ = false;
    bool let_go_ = false;
    static inline HeldAtStep* held_at_step = nullptr;
};

// Commands that change one profile's load order, sent together as the page can send them, run one
// at a time: every change answered ok is in the file, and the file ends as one of the orders that
// running them one after the other gives. The calls after the first arrive at each of its file
// steps in turn: before it reads the order, between its read and its write, and after.
TEST(KenshiWriters, LoadOrderChangesSentTogetherAreAllKept) {
    const auto before = long_order("old", 3);
    const std::vector<std::vector<std::string>> sets = {long_order("a", 1), long_order("b", 2), long_order("c", 3)};
    struct Case {
        std::string what;
        std::string order_before;                                // the profile's mods.cfg before the round; empty: none
        std::vector<std::pair<std::string, std::string>> calls;  // command, and the mod or order it takes
        std::vector<std::string> possible;                       // the mods.cfg one order or another leaves
    };
    Case install_and_sets{
        "load orders set while an install runs", lines_of(before), {{"install_kenshi_mod_folder", "Alpha"}}, {}};
    for (const auto& set : sets) {
        install_and_sets.calls.emplace_back("set_kenshi_profile_load_order", json_list(set));
        install_and_sets.possible.push_back(lines_of(set));
        install_and_sets.possible.push_back(lines_of(set) + "Alpha.mod\n");
    }
    const Case cases[] = {
        {"two installs of different mods",
         "",
         {{"install_kenshi_mod_folder", "Alpha"}, {"install_kenshi_mod_folder", "Beta"}},
         {"Alpha.mod\nBeta.mod\n", "Beta.mod\nAlpha.mod\n"}},
        install_and_sets,
    };
    for (const auto& c : cases) {
        KenshiWriters w;
        std::map<std::string, fs::path> mods{{"Alpha", make_mod_version(w.sources, "v1", "Alpha", 1)},
                                             {"Beta", make_mod_version(w.sources, "v1", "Beta", 3)}};
        auto send = [&](const std::string& profile, const std::pair<std::string, std::string>& call) {
            const auto& [name, arg] = call;
            return w.harness.start(name, name == "install_kenshi_mod_folder" ? w.install_args(profile, mods.at(arg))
                                                                             : w.set_args(profile, arg));
        };
        int rounds = 0;
        for (bool held = true; held; ++rounds) {
            const std::string profile = "p" + std::to_string(rounds);
            const std::string what = c.what + ", the others sent at file step " + std::to_string(rounds + 1);
            if (!c.order_before.empty()) {
                write_file(w.harness.storage().kenshi.profiles_dir / profile / "mods.cfg", c.order_before);
            }
            std::vector<std::future<ipc::Answer>> answers;
            {
                HeldAtStep gate(rounds + 1);
                auto first = send(profile, c.calls.front());
                std::thread ending([&] {
                    first.wait();
                    gate.ended();
                });
                held = gate.wait_held();
                for (std::size_t i = 1; i < c.calls.size(); ++i) answers.push_back(send(profile, c.calls[i]));
                gate.let_go();
                ending.join();
                answers.push_back(std::move(first));
                for (auto& answer : answers) answer.wait();
                // Removals after the answers take file steps too.
                wait_for_later_removals();
            }
            for (auto& answer : answers) {
                auto got = answer.get();
                EXPECT_EQ(got.kind, ipc::Answer::Kind::kValue) << what << ": " << got.text.substr(0, 200);
            }
            EXPECT_TRUE(std::ranges::find(c.possible, w.mods_cfg(profile)) != c.possible.end())
                << what << ": " << w.mods_cfg(profile);
        }
        EXPECT_GT(rounds, 2) << c.what;
    }
}

// Profiles replacing one mod at once, each with its own version and its own spelling of the game's
// folder: all answer ok, the game's mods folder holds the mod once, whole, and nothing private
// beside it, and every backup is one whole version.
TEST(KenshiWriters, ReplacesOfOneModSentTogetherLeaveItWholeWithWholeBackups) {
    KenshiWriters w;
    const auto link = w.game.parent_path() / "link";
    fs::create_directory_symlink(w.game, link);
    const std::vector<std::string> spellings = {w.game.string(), link.string(), w.game.string() + "/",
                                                (w.game / "data" / "..").string()};
    // Small and large versions: a small one's replace ends while a large one's runs.
    const fs::path versions[] = {make_mod_version(w.sources, "v0", "Dark", 60),
                                 make_mod_version(w.sources, "v1", "Dark", 4),
                                 make_mod_version(w.sources, "v2", "Dark", 300)};
    std::vector<std::map<std::string, std::string>> whole;
    for (const auto& version : versions) whole.push_back(contents_at(version));
    auto is_whole = [&](const fs::path& folder) {
        return std::ranges::find(whole, contents_at(folder)) != whole.end();
    };
    ASSERT_EQ(w.harness.call("install_kenshi_mod_folder", w.install_args("p0", versions[0])).kind,
              ipc::Answer::Kind::kValue);

    const std::vector<std::string> profiles = {"p1", "p2", "p3", "p4"};
    int failed = 0;
    for (int round = 0; round < kWriterRounds / 2; ++round) {
        std::vector<std::future<ipc::Answer>> answers;
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            answers.push_back(w.harness.start(
                "install_kenshi_mod_folder", w.install_args(profiles[i], versions[1 + (i + round) % 2], spellings[i])));
        }
        for (auto& answer : answers) {
            if (answer.get().kind != ipc::Answer::Kind::kValue) ++failed;
        }
        EXPECT_EQ(names_in(w.game / "mods"), std::vector<std::string>{"Dark"}) << "round " << round;
        EXPECT_TRUE(is_whole(w.game / "mods" / "Dark")) << "round " << round;
    }
    EXPECT_EQ(failed, 0) << "replaces answered with an error";
    const auto backups = w.harness.storage().kenshi.backups_dir;
    EXPECT_TRUE(names_in(kenshi::kenshi_mod_swaps_dir(backups)).empty());
    int mixed = 0;
    for (const auto& profile : profiles) {
        auto stamps = names_in(backups / profile);
        EXPECT_EQ(stamps.size(), kenshi::kKeptModBackups) << profile;
        for (const auto& stamp : stamps) mixed += is_whole(backups / profile / stamp / "mods" / "Dark") ? 0 : 1;
    }
    EXPECT_EQ(mixed, 0) << "backups that are no one version";
}

// Reads that take no slot, started while a replace of a mod is held at each of its file steps in
// turn, each see one whole state of the mods folder: the mod once, under its own name, never a
// replace's private folder nor the moment between its renames (a read that comes while the renames
// are under way waits for them).
TEST(KenshiWriters, ReadsBesideReplacesSeeTheModOnce) {
    testing::KenshiWorld world;
    const auto mods = world.game / "mods";
    const fs::path versions[] = {make_mod_version(world.dir / "sources", "v0", "Dark", 1),
                                 make_mod_version(world.dir / "sources", "v1", "Dark", 2)};
    testing::make_kenshi_mod(mods, "Light", {"Light.mod"});
    ASSERT_TRUE(kenshi::install_mod_folder(world.game, world.backups, "p1", versions[0]));
    struct Seen {
        bool scanned = false;
        std::size_t dark = 0;
        std::size_t mods = 0;
        bool warned = false;
        std::optional<int> counted;
    };
    auto read = [&] {
        Seen seen;
        std::vector<InstalledMod> found;
        std::vector<Diagnostic> warnings;
        seen.scanned = scan_kenshi_mod_root(mods, ModSource::kNative, 1, found, warnings).ok();
        seen.dark = std::ranges::count(found, std::string("Dark.mod"), &InstalledMod::module_filename);
        seen.mods = found.size();
        seen.warned = !warnings.empty();
        auto status = kenshi::read_kenshi_shared_install_status(world.backups, world.profiles, world.game, "p1");
        if (status) seen.counted = status->total_mod_folder_count;
        return seen;
    };

    int steps = 0;
    for (bool held = true; held; ++steps) {
        const std::string what = "reads started at file step " + std::to_string(steps + 1) + " of a replace";
        HeldAtStep gate(steps + 1);
        auto replaced = std::async(std::launch::async, [&] {
            auto done = kenshi::install_mod_folder(world.game, world.backups, "p1", versions[(steps + 1) % 2]).ok();
            gate.ended();
            return done;
        });
        held = gate.wait_held();
        auto reads = std::async(std::launch::async, read);
        gate.let_go();
        EXPECT_TRUE(replaced.get()) << what;
        const auto seen = reads.get();
        EXPECT_TRUE(seen.scanned) << what;
        EXPECT_EQ(seen.dark, 1u) << what;
        EXPECT_EQ(seen.mods, 2u) << what;
        EXPECT_FALSE(seen.warned) << what;
        EXPECT_EQ(seen.counted, 2) << what;
        wait_for_later_removals();
    }
    EXPECT_GT(steps, 2);
}

// Two spellings of one folder name one installation slot, and one that does not exist gets one.
TEST(KenshiWriters, AnInstallationSlotIsNamedByItsFolder) {
    testing::TempDir dir;
    fs::create_directories(dir / "game" / "data");
    fs::create_directory_symlink(dir / "game", dir / "link");
    const auto game = kenshi::installation_slot((dir / "game").string());
    EXPECT_EQ(kenshi::installation_slot((dir / "game/").string()), game);
    EXPECT_EQ(kenshi::installation_slot((dir / "game/data/..").string()), game);
    EXPECT_EQ(kenshi::installation_slot((dir / "link").string()), game);
    EXPECT_EQ(kenshi::installation_slot((dir / "gone/").string()), kenshi::installation_slot((dir / "gone").string()));
    EXPECT_NE(kenshi::installation_slot((dir / "gone").string()), game);
}

// The slot a call takes as it arrives is named by the folder's spelling as text: a link is not
// followed, so it has a spelling of its own, while "." and ".." and a trailing separator go.
TEST(KenshiWriters, ASpellingSlotIsNamedByTheTextAlone) {
    testing::TempDir dir;
    fs::create_directories(dir / "game" / "data");
    fs::create_directory_symlink(dir / "game", dir / "link");
    const auto game = kenshi::spelling_slot((dir / "game").string());
    EXPECT_EQ(kenshi::spelling_slot((dir / "game/").string()), game);
    EXPECT_EQ(kenshi::spelling_slot((dir / "./game/data/..").string()), game);
    EXPECT_NE(kenshi::spelling_slot((dir / "link").string()), game);
    EXPECT_NE(kenshi::spelling_slot((dir / "game").string()), kenshi::installation_slot((dir / "game").string()));
}

}  // namespace
}  // namespace tallowbox
