#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/files/fs_error.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "valheim/packs/config_merge.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

struct Merge {
    testing::TempDir dir;
    ConfigMergeFolders folders{dir / "pack/config", dir / "ws/BepInEx/config", dir / "ws/pack-baseline/config"};
    Merge() {
        fs::create_directories(folders.profile);
        fs::create_directories(folders.baseline);
    }
    void put(const fs::path& folder, const std::optional<std::string>& content) {
        if (content) testing::write_file(folder / "a.cfg", *content);
    }
    std::string profile() const { return testing::read_file_text(folders.profile / "a.cfg"); }
    std::string baseline() const { return testing::read_file_text(folders.baseline / "a.cfg"); }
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
    for (const auto& c : cases) {
        Merge m;
        m.put(m.folders.baseline, c.baseline);
        m.put(m.folders.profile, c.profile);
        m.put(m.folders.pack, c.pack);
        auto conflicts = merge_pack_configs(m.folders);
        ASSERT_TRUE(conflicts.ok()) << c.what;
        EXPECT_EQ(m.profile(), c.profile_after) << c.what;
        EXPECT_EQ(m.baseline(), c.pack) << c.what;
        ASSERT_EQ(conflicts->size(), c.conflict ? 1u : 0u) << c.what;
        if (c.conflict) {
            EXPECT_EQ(conflicts->front(),
                      (PackConfigConflict{"a.cfg", "pack-update",
                                          "This profile changed the file and the pack also changed it. Tallowbox "
                                          "kept the profile copy."}));
            auto again = merge_pack_configs(m.folders);
            ASSERT_TRUE(again.ok());
            EXPECT_TRUE(again->empty());
            EXPECT_EQ(m.profile(), "edited");
        }
    }
}

TEST(ConfigMerge, SubFoldersAreNotMergedAndAMissingPackConfigIsNothing) {
    Merge m;
    EXPECT_TRUE(merge_pack_configs(m.folders)->empty());
    testing::write_file(m.folders.pack / "sub/b.cfg", "b");
    ASSERT_TRUE(merge_pack_configs(m.folders).ok());
    EXPECT_FALSE(fs::exists(m.folders.profile / "sub"));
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
    ScopedFsFault fault(FsStep::kOpen, m.folders.baseline, std::errc::io_error);
    auto result = merge_pack_configs(m.folders);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, "PROFILE_WRITE");
    EXPECT_EQ(m.profile(), "pack");  // the profile copy was written before the baseline failed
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
