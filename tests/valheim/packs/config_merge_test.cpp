#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "core/files/fs_error.h"
#include "core/files/replace_folder.h"
#include "support/allocation_count.h"
#include "support/file_size_limit.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"
#include "valheim/packs/config_merge.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// A file directly in the config folder, and one in sub-folders as some mods keep theirs: both
// merge alike, at the same relative path on each side.
constexpr const char* kNested = "MonsterLabZ/BlackSpider/rrrmonsters.custom.BlackSpider.json";
const std::string kNames[] = {"a.cfg", kNested};

struct Merge {
    testing::TempDir dir;
    ConfigMergeFolders folders{dir / "pack/config", dir / "ws/BepInEx/config", dir / "ws/pack-baseline/config", {}, {}};
    std::string name = "a.cfg";
    explicit Merge(std::string file = "a.cfg") : name(std::move(file)) {
        fs::create_directories(folders.profile);
        fs::create_directories(folders.baseline);
    }
    void put(const fs::path& folder, const std::optional<std::string>& content) const {
        if (content) testing::write_file(folder / name, *content);
    }
    std::string profile() const { return testing::read_file_text(folders.profile / name); }
    std::string baseline() const { return testing::read_file_text(folders.baseline / name); }
};

TEST(ConfigMerge, DecidesByWhoChangedTheFile) {
    struct Case {
        const char* what;
        std::optional<std::string> baseline, profile;
        std::string pack;
        std::string profile_after;
        bool conflict;
    };
    const Case cases[] = {
        {"no profile copy", std::nullopt, std::nullopt, "pack", "pack", false},
        {"profile unchanged", "base", "base", "pack", "pack", false},
        {"pack unchanged", "base", "edited", "base", "edited", false},
        {"both made the same change", "base", "same", "same", "same", false},
        {"both changed it differently", "base", "edited", "pack", "edited", true},
        {"no baseline, profile differs", std::nullopt, "edited", "pack", "edited", false},
    };
    for (const auto& name : kNames) {
        for (const auto& c : cases) {
            const auto what = name + ", " + c.what;
            Merge m(name);
            m.put(m.folders.baseline, c.baseline);
            m.put(m.folders.profile, c.profile);
            m.put(m.folders.pack, c.pack);
            auto conflicts = merge_pack_configs(m.folders);
            ASSERT_TRUE(conflicts.ok()) << what;
            EXPECT_EQ(m.profile(), c.profile_after) << what;
            EXPECT_EQ(m.baseline(), c.pack) << what;
            ASSERT_EQ(conflicts->size(), c.conflict ? 1u : 0u) << what;
            if (c.conflict) {
                EXPECT_EQ(conflicts->front(),
                          (PackConfigConflict{name, "pack-update",
                                              "This profile changed the file and the pack also changed it. Tallowbox "
                                              "kept the profile copy."}));
                auto again = merge_pack_configs(m.folders);
                ASSERT_TRUE(again.ok());
                EXPECT_TRUE(again->empty());
                EXPECT_EQ(m.profile(), "edited");
            }
        }
    }
}

TEST(ConfigMerge, AMissingPackConfigIsNothingAndEveryDepthIsMerged) {
    Merge m;
    EXPECT_TRUE(merge_pack_configs(m.folders)->empty());
    testing::write_file(m.folders.pack / "top.cfg", "top");
    testing::write_file(m.folders.pack / "One/one.json", "one");
    testing::write_file(m.folders.pack / "One/Two/Three/three.yml", "three");
    fs::create_directories(m.folders.pack / "Empty");
    // A link back to a folder above it, inside the pack, is passed over.
    fs::create_directory_symlink(m.folders.pack / "One", m.folders.pack / "One/Two/loop");
    ASSERT_TRUE(merge_pack_configs(m.folders).ok());
    for (const auto* folder : {&m.folders.profile, &m.folders.baseline}) {
        EXPECT_EQ(testing::contents_at(*folder),
                  (std::map<std::string, std::string>{{"top.cfg", "top"},
                                                      {"One", "<folder>"},
                                                      {"One/one.json", "one"},
                                                      {"One/Two", "<folder>"},
                                                      {"One/Two/Three", "<folder>"},
                                                      {"One/Two/Three/three.yml", "three"}}));
    }
}

// A link that leads out of the pack's, the profile's or the baseline's configuration folder is
// refused, naming it, before any file is written: nothing outside is read into the profile or
// written over.
TEST(ConfigMerge, ALinkOutOfAnyOfTheFoldersIsRefused) {
    struct Case {
        const char* what;
        fs::path ConfigMergeFolders::*side;
        const char* link;  // relative to that side's folder
        bool to_folder;
        std::string code, message;  // "$LINK" stands for the link's whole path
    };
    const Case cases[] = {
        {"the pack's, to a folder", &ConfigMergeFolders::pack, "MonsterLabZ", true, "INVALID_PACK",
         "The pack folder holds a symbolic link to a folder outside it: $LINK. Remove the link, then try again."},
        {"the pack's, to a file", &ConfigMergeFolders::pack, "MonsterLabZ/BlackSpider/x.json", false, "INVALID_PACK",
         "The pack folder holds a symbolic link to a file outside it: $LINK. Remove the link, then try again."},
        {"the profile's", &ConfigMergeFolders::profile, "MonsterLabZ", true, "PROFILE_WRITE",
         "The profile's configuration folder holds a symbolic link out of it: MonsterLabZ. Remove the link, then "
         "try again."},
        {"the profile's, deeper", &ConfigMergeFolders::profile, "MonsterLabZ/BlackSpider", true, "PROFILE_WRITE",
         "The profile's configuration folder holds a symbolic link out of it: MonsterLabZ/BlackSpider. Remove the "
         "link, then try again."},
        {"the baseline's", &ConfigMergeFolders::baseline, "MonsterLabZ", true, "PROFILE_WRITE",
         "The profile's pack baseline holds a symbolic link out of it: MonsterLabZ. Remove the link, then try "
         "again."},
    };
    for (const auto& c : cases) {
        Merge m(kNested);
        m.put(m.folders.pack, "pack");
        testing::write_file(m.folders.pack / "a.cfg", "pack");
        const auto outside = m.dir / "outside";
        testing::write_file(outside / "BlackSpider/rrrmonsters.custom.BlackSpider.json", "outside");
        testing::write_file(outside / "x.json", "outside");
        const auto link = m.folders.*c.side / c.link;
        fs::remove_all(link);
        fs::create_directories(link.parent_path());
        if (c.to_folder) {
            fs::create_directory_symlink(outside, link);
        } else {
            fs::create_symlink(outside / "x.json", link);
        }
        const auto before = testing::contents_at(m.dir.path());

        auto merged = merge_pack_configs(m.folders);
        ASSERT_FALSE(merged.ok()) << c.what;
        EXPECT_EQ(merged.error().code, c.code) << c.what;
        auto message = c.message;
        if (auto at = message.find("$LINK"); at != std::string::npos) message.replace(at, 5, link.string());
        EXPECT_EQ(merged.error().message, message) << c.what;
        EXPECT_EQ(testing::contents_at(m.dir.path()), before) << c.what;
    }
}

// A copy that already holds what the merge decides is left as it is (the same file, not a new one
// of the same bytes): installing a pack again over a profile that holds it writes nothing.
TEST(ConfigMerge, WritesOnlyTheCopiesThatDiffer) {
    struct Case {
        const char* what;
        std::string baseline, profile, pack;
        bool profile_written, baseline_written;
    };
    const Case cases[] = {
        {"all three the same", "same", "same", "same", false, false},
        {"the player's edit, the pack unchanged", "base", "edited", "base", false, false},
        {"the player's edit, the pack changed", "base", "edited", "pack", false, true},
        {"the pack changed, the profile not", "base", "base", "pack", true, true},
        {"the player made the pack's change", "base", "pack", "pack", false, true},
    };
    for (const auto& c : cases) {
        Merge m;
        m.put(m.folders.baseline, c.baseline);
        m.put(m.folders.profile, c.profile);
        m.put(m.folders.pack, c.pack);
        auto inode = [](const fs::path& file) {
            struct stat info {};
            return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
        };
        const auto profile_before = inode(m.folders.profile / "a.cfg");
        const auto baseline_before = inode(m.folders.baseline / "a.cfg");
        ASSERT_TRUE(merge_pack_configs(m.folders).ok()) << c.what;
        EXPECT_EQ(inode(m.folders.profile / "a.cfg") != profile_before, c.profile_written) << c.what;
        EXPECT_EQ(inode(m.folders.baseline / "a.cfg") != baseline_before, c.baseline_written) << c.what;
        EXPECT_EQ(m.baseline(), c.pack) << c.what;
    }
}

TEST(ConfigMerge, CopiesAreWritableWhateverThePackFilesBits) {
    Merge m;
    m.put(m.folders.pack, "pack");
    fs::permissions(m.folders.pack / m.name, fs::perms::owner_read);
    ASSERT_TRUE(merge_pack_configs(m.folders).ok());
    for (const auto& copy : {m.folders.profile / m.name, m.folders.baseline / m.name}) {
        EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0644)) << copy;
    }
}

TEST(ConfigMerge, ReadAndWriteFailures) {
    Merge m;
    m.put(m.folders.pack, "pack");
    {
        ScopedFsFault fault(FsStep::kList, m.folders.pack, std::errc::io_error);
        auto result = merge_pack_configs(m.folders);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, "PACK_READ");
        EXPECT_EQ(result.error().message, "Tallowbox cannot read pack configuration files.");
    }
    {
        ScopedFsFault fault(FsStep::kRead, m.folders.pack / "a.cfg", std::errc::io_error);
        EXPECT_EQ(merge_pack_configs(m.folders).error().code, "FILE_UNREADABLE");
    }
    // A baseline copy made afresh, or one replacing the last pack's copy (whose read opens it, so
    // its own open is not asked to fail), that fails at any step.
    struct WriteCase {
        FsStep step;
        std::optional<std::string> baseline;
    };
    const WriteCase writes[] = {
        {FsStep::kOpen, std::nullopt},
        {FsStep::kWrite, std::nullopt},
        {FsStep::kWrite, "base"},
        {FsStep::kRename, "base"},
    };
    for (const auto& w : writes) {
        const auto what = std::to_string(static_cast<int>(w.step)) + (w.baseline ? ", replacing" : ", new");
        Merge fresh;
        fresh.put(fresh.folders.pack, "pack");
        fresh.put(fresh.folders.baseline, w.baseline);
        const auto before = testing::contents_at(fresh.folders.baseline);
        {
            ScopedFsFault fault(w.step, fresh.folders.baseline, std::errc::io_error);
            auto result = merge_pack_configs(fresh.folders);
            ASSERT_FALSE(result.ok()) << what;
            EXPECT_EQ(result.error().code, "PROFILE_WRITE") << what;
        }
        // The profile copy was written before the baseline failed, which left nothing behind.
        EXPECT_EQ(fresh.profile(), "pack") << what;
        EXPECT_EQ(testing::contents_at(fresh.folders.baseline), before) << what;
    }
}

// A small file is read once, and compared and written from that read: the merge completes though
// every read of the pack's file after its first (its content, then the read that finds its end)
// fails.
TEST(ConfigMerge, ASmallPackFileIsReadOnce) {
    struct Case {
        const char* what;
        std::optional<std::string> baseline, profile;
    };
    const Case cases[] = {
        {"a first install", std::nullopt, std::nullopt},
        {"an update over the pack's copy", "base", "base"},
    };
    for (const auto& c : cases) {
        Merge m;
        m.put(m.folders.baseline, c.baseline);
        m.put(m.folders.profile, c.profile);
        m.put(m.folders.pack, "pack");
        {
            ScopedFsFault later_reads(FsStep::kRead, m.folders.pack / m.name, std::errc::io_error, 2);
            auto merged = merge_pack_configs(m.folders);
            ASSERT_TRUE(merged.ok()) << c.what << ": " << merged.error().code;
        }
        EXPECT_EQ(m.profile(), "pack") << c.what;
        EXPECT_EQ(m.baseline(), "pack") << c.what;
    }
}

// Killed at any moment while it merges a pack's many files into a new profile's workspace, the
// profile is missing or holds every file the merge writes whole once start-up has swept what the
// kill left: a cut profile copy is what the game would read, and a cut baseline would read as the
// player's own change at the next merge. The merge writes its new files under their own names into
// a workspace nobody sees until it is whole.
TEST(ConfigMerge, AKilledMergeLeavesEveryFileWholeOrAbsent) {
    testing::TempDir dir;
    const auto pack = dir / "pack/config";
    std::map<std::string, std::string> whole;
    for (int i = 0; i < 200; ++i) {
        const auto name = "Plugin" + std::to_string(i) + ".cfg";
        whole[name] = std::string(8192 + static_cast<std::size_t>(i), static_cast<char>('a' + i % 26));
        testing::write_file(pack / name, whole[name]);
    }
    const auto profiles = dir / "profiles";
    auto profile = [&](int round, int i) { return profiles / ("r" + std::to_string(round) + "-" + std::to_string(i)); };
    testing::kill_while_repeating(
        16,
        [&](int round, int i) {
            return replace_folder_whole(
                       profile(round, i),
                       [&](const fs::path& workspace) -> Result<void> {
                           const ConfigMergeFolders into{
                               pack, workspace / "BepInEx/config", workspace / "pack-baseline/config", {}, {}};
                           fs::create_directories(into.profile);
                           fs::create_directories(into.baseline);
                           auto merged = merge_pack_configs(into);
                           if (!merged) return std::move(merged).error();
                           return {};
                       },
                       ErrorText{"PROFILE_WRITE", "The workspace could not be made."}, OldFolder::kRemoveNow)
                .ok();
        },
        [&](int round) {
            const fs::path swept[] = {dir.path()};
            remove_leftover_replacements(swept, fs::file_time_type::clock::now());
            for (const auto& entry : fs::directory_iterator(dir.path())) {
                EXPECT_TRUE(entry.path() == pack.parent_path() || entry.path() == profiles)
                    << "round " << round << ": " << entry.path() << " left";
            }
            for (int i = 0; fs::exists(profile(round, i)); ++i) {
                const auto workspace = profile(round, i);
                for (const auto& folder : {workspace / "BepInEx/config", workspace / "pack-baseline/config"}) {
                    EXPECT_EQ(testing::contents_at(folder), whole) << "round " << round << ": " << folder;
                }
            }
            fs::remove_all(profiles);
        });
}

// Some mods keep large data in their configuration folder: a file of that size, all zero but its
// last byte, which tells the versions apart. Sparse, so that it is made at once.
constexpr std::uintmax_t kLargeFile = std::uintmax_t{24} << 20;

void put_large(const fs::path& file, char last) {
    fs::create_directories(file.parent_path());
    testing::write_file(file, "");
    fs::resize_file(file, kLargeFile - 1);
    std::ofstream(file, std::ios::binary | std::ios::app) << last;
}

// The last byte of a file of kLargeFile bytes, or '?' for any other size.
char last_of_large(const fs::path& file) {
    if (fs::file_size(file) != kLargeFile) return '?';
    std::ifstream in(file, std::ios::binary);
    in.seekg(-1, std::ios::end);
    return static_cast<char>(in.get());
}

// Every copy is compared and copied in bounded blocks: the merge's memory does not grow with the
// file, whichever way it decides.
TEST(ConfigMerge, ALargeFileIsMergedWithoutBeingHeldInMemory) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    struct Case {
        const char* what;
        std::optional<char> baseline, profile;  // the last byte of each copy, when there is one
        char pack;
        char profile_after;
        bool conflict;
    };
    const Case cases[] = {
        {"a first install", std::nullopt, std::nullopt, 'a', 'a', false},
        {"the same pack again", 'a', 'a', 'a', 'a', false},
        {"an update over the pack's copy", 'a', 'a', 'b', 'b', false},
        {"an update over the player's edit", 'a', 'e', 'b', 'e', true},
    };
    for (const auto& c : cases) {
        Merge m("Big/Data/world.db");
        fs::create_directories((m.folders.profile / m.name).parent_path());
        fs::create_directories((m.folders.baseline / m.name).parent_path());
        if (c.baseline) put_large(m.folders.baseline / m.name, *c.baseline);
        if (c.profile) put_large(m.folders.profile / m.name, *c.profile);
        put_large(m.folders.pack / m.name, c.pack);

        // One file, merged on this thread, where the count sees every allocation.
        testing::AllocationCount allocated;
        auto merged = merge_config_file(m.folders, m.name);
        EXPECT_LE(allocated.bytes(), kMiB) << c.what;
        ASSERT_TRUE(merged.ok()) << c.what;
        EXPECT_EQ(merged->conflict.has_value(), c.conflict) << c.what;
        EXPECT_EQ(last_of_large(m.folders.profile / m.name), c.profile_after) << c.what;
        EXPECT_EQ(last_of_large(m.folders.baseline / m.name), c.pack) << c.what;
    }
}

TEST(ConfigMerge, AMergeCutShortByAFullDiskLeavesBothCopiesWholeAndTheNextMergeDecidesAsBefore) {
    struct Case {
        const char* what;
        std::string profile;
        std::string profile_after;  // after the next merge, with room on the disk
    };
    const std::string pack(4096, 'p');
    const Case cases[] = {
        {"profile unchanged", "base", pack},
        {"both changed it differently", "edited", "edited"},
    };
    for (const auto& c : cases) {
        Merge m;
        m.put(m.folders.baseline, "base");
        m.put(m.folders.profile, c.profile);
        m.put(m.folders.pack, pack);
        auto answer = testing::under_file_size_limit(1024, [&] {
            auto merged = merge_pack_configs(m.folders);
            return std::string(merged ? "merged" : merged.error().code);
        });
        EXPECT_EQ(answer, "PROFILE_WRITE") << c.what;
        EXPECT_EQ(m.profile(), c.profile) << c.what;
        EXPECT_EQ(m.baseline(), "base") << c.what;
        for (const auto* folder : {&m.folders.profile, &m.folders.baseline}) {
            EXPECT_EQ(std::distance(fs::directory_iterator(*folder), fs::directory_iterator()), 1) << c.what;
        }
        ASSERT_TRUE(merge_pack_configs(m.folders).ok()) << c.what;
        EXPECT_EQ(m.profile(), c.profile_after) << c.what;
        EXPECT_EQ(m.baseline(), pack) << c.what;
    }
}

}  // namespace
}  // namespace tallowbox::valheim
