#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/files/entry_identity.h"
#include "core/files/fs_error.h"
#include "core/hashing.h"
#include "support/remounted_drive.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

// The identity a record of an earlier version read: the number alone, its birth bounded or not.
EntryIdentity number_alone(FolderId node, std::optional<TimeMark> born_by = std::nullopt) {
    EntryIdentity identity;
    identity.node = node;
    identity.born_by = born_by;
    return identity;
}

bool holds(const fs::path& path, const EntryIdentity& recorded) {
    auto held = holds_recorded(path, recorded);
    EXPECT_TRUE(held) << path;
    return held && *held;
}

// Writes `bytes` over the file's content without replacing the file (truncated, then written),
// and gives it the modification time `modified`.
void rewrite_in_place(const fs::path& file, const std::string& bytes, fs::file_time_type modified) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    fs::last_write_time(file, modified);
}

// The same file or folder through a rename and under a second link, as a change's own file is once
// renamed into place or kept under a second name; a folder whatever it holds since.
TEST(EntryIdentity, TheRecordedOneStaysItselfThroughRenamesAndLinks) {
    testing::TempDir dir;
    write_file(dir / "a", "one");
    write_file(dir / "folder/x", "");
    const auto file = known_identity(dir / "a");
    const auto folder = known_identity(dir / "folder");
    ASSERT_TRUE(file && folder);
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "a").c_str(), &info), 0);
    EXPECT_EQ(file->node, (FolderId{info.st_dev, info.st_ino}));
    EXPECT_TRUE(file->content);
    EXPECT_FALSE(folder->content);

    fs::create_hard_link(dir / "a", dir / "second");
    fs::rename(dir / "a", dir / "b");
    fs::rename(dir / "folder", dir / "moved");
    write_file(dir / "moved/y", "more");
    EXPECT_TRUE(holds(dir / "b", *file));
    EXPECT_TRUE(holds(dir / "second", *file));
    EXPECT_TRUE(holds(dir / "moved", *folder));
    EXPECT_FALSE(holds(dir / "a", *file));
    EXPECT_FALSE(holds(dir / "b", *folder));
    fs::create_directory_symlink(dir / "moved", dir / "link");
    EXPECT_FALSE(holds(dir / "link", *folder));
    auto through_link = holds_recorded(dir / "link", *folder, Links::kFollowed);
    EXPECT_TRUE(through_link && *through_link);
}

// A file rewritten in place keeps its inode, but not its size or its modification time; either
// tells it is no longer the one recorded.
TEST(EntryIdentity, AFileRewrittenInPlaceIsNoLongerTheOneRecorded) {
    struct Case {
        std::string what;
        std::string bytes;
        std::chrono::seconds later;
    };
    const Case cases[] = {
        {"the same size, written later", "ONE", std::chrono::seconds(1)},
        {"another size, at the same time", "one more", std::chrono::seconds(0)},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        write_file(dir / "a", "one");
        const auto recorded = known_identity(dir / "a");
        ASSERT_TRUE(recorded) << c.what;
        rewrite_in_place(dir / "a", c.bytes, fs::last_write_time(dir / "a") + c.later);
        EXPECT_EQ(known_identity(dir / "a")->node, recorded->node) << c.what;
        EXPECT_FALSE(holds(dir / "a", *recorded)) << c.what;
    }
}

// A freed inode number handed to a new file or folder, as ext4 does: the record then holds the new
// one's number, but the new one was born after, and has a generation of its own.
TEST(EntryIdentity, ANewOneUnderTheRecordedNumberIsNotTheOneRecorded) {
    testing::TempDir dir;
    for (const bool folder : {false, true}) {
        const auto path = dir / (folder ? "folder" : "file");
        auto make = [&] {
            if (folder) {
                fs::create_directory(path);
            } else {
                write_file(path, "x");
            }
        };
        make();
        const auto recorded = known_identity(path);
        ASSERT_TRUE(recorded);
        if (!recorded->born && !recorded->generation) GTEST_SKIP() << "this file system keeps neither";
        // Made again until it is another one as its file system tells them apart (a birth time of a
        // coarse clock can be the same for two made within one tick).
        std::optional<EntryIdentity> made;
        for (int attempt = 0; attempt < 100000 && (!made || is_recorded_one(*recorded, *made)); ++attempt) {
            fs::remove(path);
            make();
            made = known_identity(path);
        }
        ASSERT_TRUE(made);
        auto reused = *recorded;
        reused.node = made->node;
        EXPECT_FALSE(holds(path, reused)) << path;
        EXPECT_TRUE(holds(path, *made)) << path;
        // A record of the number alone, as an earlier version wrote it, bounds the birth of the one
        // it names by when it was written: one born after is not it.
        if (!recorded->born) continue;
        const auto by_number_before = number_alone(made->node, recorded->born);
        const auto by_number_after = number_alone(made->node, made->born);
        EXPECT_FALSE(holds(path, by_number_before)) << path;
        EXPECT_TRUE(holds(path, by_number_after)) << path;
    }
}

TEST(EntryIdentity, TheTextNamesEveryPartAndReadsTheEarlierFormOfDeviceAndInodeAlone) {
    testing::TempDir dir;
    write_file(dir / "a", "one");
    fs::create_directory(dir / "folder");
    for (const auto& path : {dir / "a", dir / "folder"}) {
        const auto identity = known_identity(path);
        ASSERT_TRUE(identity);
        const auto text = identity_text(*identity);
        EXPECT_EQ(identity_from_text(text), identity) << text;
        EXPECT_TRUE(text.starts_with(folder_id_text(identity->node))) << text;
    }
    auto full = number_alone({2049, 17});
    full.born = TimeMark{-5, 7};
    full.generation = 4294967295u;
    full.content = ContentMark{3, TimeMark{1797479172, 999999999}};
    EXPECT_EQ(identity_text(full), "2049:17;born=-5.000000007;gen=4294967295;size=3;modified=1797479172.999999999");
    EXPECT_EQ(identity_from_text(identity_text(full)), full);
    const auto by_number = number_alone({2049, 17});
    EXPECT_EQ(identity_from_text("2049:17"), by_number);
    auto bounded = by_number;
    bounded.born_by = TimeMark{1797479172, 5};
    EXPECT_EQ(identity_text(bounded), "2049:17;bornby=1797479172.000000005");
    EXPECT_EQ(identity_from_text(identity_text(bounded)), bounded);
    auto lasting = number_alone({2049, 17});
    lasting.generation = 3u;
    lasting.file_system = 0x2869afdecfff9ee3u;
    EXPECT_EQ(identity_text(lasting), "2049:17;fs=2869afdecfff9ee3;gen=3");
    EXPECT_EQ(identity_from_text(identity_text(lasting)), lasting);
    auto by_content = number_alone({44, 9});
    by_content.content = ContentMark{3, TimeMark{1, 0}};
    by_content.kind = IdentityKind::kContent;
    by_content.fingerprint = std::string(64, 'e');
    EXPECT_EQ(identity_text(by_content), "44:9;renumbered;size=3;modified=1.000000000;content=" + std::string(64, 'e'));
    EXPECT_EQ(identity_from_text(identity_text(by_content)), by_content);
    auto in_copies = by_content;
    in_copies.in_copies = std::string(64, 'c');
    EXPECT_EQ(identity_from_text(identity_text(in_copies)), in_copies);
    auto place = number_alone({44, 9});
    place.kind = IdentityKind::kPlace;
    EXPECT_EQ(identity_text(place), "44:9;renumbered");
    EXPECT_EQ(identity_from_text("44:9;renumbered"), place);
    auto lasting_in_copies = lasting;
    lasting_in_copies.in_copies = std::string(64, 'd');
    EXPECT_EQ(identity_text(lasting_in_copies), "2049:17;fs=2869afdecfff9ee3;gen=3;copies=" + std::string(64, 'd'));
    EXPECT_EQ(identity_from_text(identity_text(lasting_in_copies)), lasting_in_copies);
    for (const auto& bad : std::vector<std::string>{"",
                                                    "2049",
                                                    "2049:",
                                                    ":17",
                                                    "2049:17;",
                                                    "2049:17 ",
                                                    "2049:17;born=5",
                                                    "2049:17;born=5.12",
                                                    "2049:17;born=5.0000000001",
                                                    "2049:17;gen=x",
                                                    "2049:17;gen=4294967296",
                                                    "2049:17;size=3",
                                                    "2049:17;gen=1;born=1.000000000",
                                                    "2049:17;size=3;modified=1.000000000;gen=1",
                                                    "2049:17;bornby=1.000000000;born=1.000000000",
                                                    "-1:17",
                                                    "2049:17;fs=12",
                                                    "2049:17;fs=000000000000000G",
                                                    "2049:17;content=" + std::string(64, 'a'),
                                                    "2049:17;renumbered;content=" + std::string(63, 'a'),
                                                    "2049:17;born=1.000000000;fs=0000000000000001",
                                                    "2049:17;renumbered;fs=0000000000000001",
                                                    "2049:17;renumbered;copies=" + std::string(64, 'a'),
                                                    "2049:17;copies=" + std::string(64, 'a') + ";gen=1",
                                                    "2049:17;copies=" + std::string(63, 'a')}) {
        EXPECT_EQ(identity_from_text(bad), std::nullopt) << bad;
    }
}

// A drive mounted again under another device number, its file system id taken from the drive: what
// a record names is still itself, by that id; a record of the version before, which holds no file
// system id, is told by its birth time and generation with the inode number, and one of the number
// alone is not told at all (it waits, keeping everything).
TEST(EntryIdentity, ADriveMountedAgainUnderAnotherNumberIsTheSameDrive) {
    testing::TempDir dir;
    testing::RemountedDrive drive(testing::RemountedDrive::Kind::kLastingId);
    write_file(dir / "a", "one");
    fs::create_directory(dir / "folder");
    const auto file = known_identity(dir / "a");
    const auto folder = place_identity(dir / "folder");
    ASSERT_TRUE(file && folder && file->file_system && folder->file_system);
    EXPECT_EQ(folder->kind, IdentityKind::kLasting);
    EXPECT_EQ(identity_from_text(identity_text(*file)), file);
    auto before = *file;
    before.file_system.reset();
    const auto by_number = number_alone(file->node);

    drive.mount_again();
    EXPECT_NE(known_identity(dir / "a")->node, file->node);
    EXPECT_TRUE(holds(dir / "a", *file));
    auto through_link = holds_recorded(dir / "folder", *folder, Links::kFollowed);
    EXPECT_TRUE(through_link && *through_link);
    EXPECT_EQ(holds(dir / "a", before), file->born.has_value() && file->generation.has_value());
    EXPECT_FALSE(holds(dir / "a", by_number));
}

// A drive that numbers its files afresh at each mount and keeps no birth time or generation: a file
// is the one recorded while it holds exactly the bytes it held, a folder while its tree is the one
// it had; a folder a change works in is named by where it is, and so is that folder only there.
TEST(EntryIdentity, WhereNumbersDoNotLastContentDecides) {
    testing::TempDir dir;
    testing::RemountedDrive drive(testing::RemountedDrive::Kind::kRenumbering);
    write_file(dir / "a", "one");
    write_file(dir / "mod/data/x.bin", "xx");
    const auto file = known_identity(dir / "a");
    const auto folder = known_identity(dir / "mod");
    const auto place = place_identity(dir / "mod");
    ASSERT_TRUE(file && folder && place);
    EXPECT_EQ(file->kind, IdentityKind::kContent);
    EXPECT_EQ(folder->kind, IdentityKind::kContent);
    EXPECT_EQ(place->kind, IdentityKind::kPlace);
    EXPECT_FALSE(file->fingerprint.empty() || folder->fingerprint.empty());
    EXPECT_TRUE(place->fingerprint.empty());
    for (const auto& identity : {*file, *folder, *place}) {
        EXPECT_EQ(identity_from_text(identity_text(identity)), identity) << identity_text(identity);
    }

    drive.mount_again();
    EXPECT_NE(known_identity(dir / "a")->node.inode, file->node.inode);
    fs::rename(dir / "a", dir / "b");
    fs::rename(dir / "mod", dir / "moved");
    EXPECT_TRUE(holds(dir / "b", *file));
    EXPECT_TRUE(holds(dir / "moved", *folder));
    EXPECT_FALSE(holds(dir / "moved", *file));
    // Another file of the same bytes cannot be told from it, and nothing is lost either way.
    write_file(dir / "c", "one");
    EXPECT_TRUE(holds(dir / "c", *file));
    write_file(dir / "b", "two");
    EXPECT_FALSE(holds(dir / "b", *file));
    write_file(dir / "moved/data/y.bin", "");
    EXPECT_FALSE(holds(dir / "moved", *folder));
    // A place is found by nothing it holds: only at the path recorded, whatever it holds there.
    EXPECT_FALSE(holds(dir / "moved", *place));
    for (const auto& [at, recorded, is_it] :
         {std::tuple{dir / "moved", dir / "mod", false}, std::tuple{dir / "moved", dir / "moved", true},
          std::tuple{dir / "moved/", dir / "./moved", true}, std::tuple{dir / "missing", dir / "missing", false}}) {
        auto found = is_recorded_folder(at, recorded, *place);
        ASSERT_TRUE(found) << at;
        EXPECT_EQ(*found, is_it) << at << " recorded at " << recorded;
    }
}

// What a change made and must tell again in a copy of its folder (Steam moving a game to another
// library copies it, with new numbers and new times): a file or folder holding the same bytes under
// the same names is the one recorded; one that differs in a byte, a name or a file is not, nor is a
// folder taken for a file.
TEST(EntryIdentity, AWholeCopyCountsWhereTheRecordTellsCopies) {
    for (const auto drive_kind :
         {std::optional<testing::RemountedDrive::Kind>(), std::optional(testing::RemountedDrive::Kind::kRenumbering)}) {
        std::optional<testing::RemountedDrive> drive;
        if (drive_kind) drive.emplace(*drive_kind);
        testing::TempDir dir;
        write_file(dir / "mod/Dark.mod", "dark");
        write_file(dir / "mod/data/tex.dds", "texture");
        fs::create_directory_symlink("data", dir / "mod/link");
        write_file(dir / "file", "bytes");
        const auto folder = identity_told_in_copies(dir / "mod");
        const auto file = identity_told_in_copies(dir / "file");
        ASSERT_TRUE(folder && *folder && file && *file);
        EXPECT_TRUE((*folder)->in_copies);
        const auto plain = known_identity(dir / "mod");
        struct Case {
            std::string what;
            void (*change)(const fs::path& copy);
            bool is_it;
        };
        const Case cases[] = {
            {"a whole copy", [](const fs::path&) {}, true},
            {"a byte changed", [](const fs::path& copy) { write_file(copy / "data/tex.dds", "texturE"); }, false},
            {"a file added", [](const fs::path& copy) { write_file(copy / "data/more", ""); }, false},
            {"a file renamed", [](const fs::path& copy) { fs::rename(copy / "Dark.mod", copy / "Light.mod"); }, false},
            {"a link led elsewhere",
             [](const fs::path& copy) {
                 fs::remove(copy / "link");
                 fs::create_directory_symlink(".", copy / "link");
             },
             false},
        };
        const auto what = std::string(drive ? "renumbering, " : "");
        for (const auto& c : cases) {
            const auto copy = dir / "copy";
            fs::remove_all(copy);
            fs::copy(dir / "mod", copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            c.change(copy);
            EXPECT_EQ(holds(copy, **folder), c.is_it) << what << c.what;
            EXPECT_FALSE(holds(copy, *plain)) << what << c.what;
        }
        fs::copy_file(dir / "file", dir / "file copy");
        EXPECT_TRUE(holds(dir / "file copy", **file)) << what;
        EXPECT_FALSE(holds(dir / "file copy", **folder)) << what;
        EXPECT_FALSE(holds(dir / "copy", **file)) << what;
        EXPECT_EQ(identity_from_text(identity_text(**folder)), *folder) << what;
    }
    // Recorded on a drive whose numbers do not last, copied to one whose numbers do (Steam moving a game
    // from an exFAT library to an ext4 one): the copy holds no content fingerprint, and is told all the
    // same.
    testing::TempDir dir;
    write_file(dir / "mod/Dark.mod", "dark");
    write_file(dir / "file", "bytes");
    std::optional<EntryIdentity> folder;
    std::optional<EntryIdentity> file;
    {
        testing::RemountedDrive drive(testing::RemountedDrive::Kind::kRenumbering);
        auto told_folder = identity_told_in_copies(dir / "mod");
        auto told_file = identity_told_in_copies(dir / "file");
        ASSERT_TRUE(told_folder && told_file);
        folder = *told_folder;
        file = *told_file;
    }
    ASSERT_TRUE(folder && file && folder->kind == IdentityKind::kContent && file->kind == IdentityKind::kContent);
    fs::copy(dir / "mod", dir / "copy", fs::copy_options::recursive);
    fs::copy_file(dir / "file", dir / "file copy");
    EXPECT_TRUE(holds(dir / "copy", *folder));
    EXPECT_TRUE(holds(dir / "file copy", *file));
}

// A folder's fingerprint as one plain reading of its tree tells it: a line for each entry below it
// (its path, its type, and a file's or link's size and facts: the time the drive reports, or the
// digest of its bytes, a link's of its target), in the order of the paths, hashed under a heading.
std::string tree_read_in_order(const fs::path& root, bool bytes) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &info), 0) << entry.path();
        std::string line = entry.path().lexically_relative(root).native() + '\0';
        if (S_ISDIR(info.st_mode)) {
            lines.push_back(line + "folder\n");
            continue;
        }
        line += (S_ISREG(info.st_mode) ? "file " : "other ") + std::to_string(info.st_size) + " ";
        if (!bytes) {
            line += std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        } else if (S_ISREG(info.st_mode)) {
            line += sha256_hex(testing::read_file_text(entry.path()));
        } else {
            line += sha256_hex(fs::read_symlink(entry.path()).native());
        }
        lines.push_back(line + '\n');
    }
    std::ranges::sort(lines);
    std::string text = bytes ? "tree of bytes\n" : "tree\n";
    for (const auto& line : lines) text += line;
    return sha256_hex(text);
}

// The fingerprints of a folder are those of its tree read in the order of its paths, however many
// threads read its files: a record written earlier tells a copy by the same value. A file that cannot
// be read among many gives no fingerprint.
TEST(EntryIdentity, AFolderFingerprintIsItsTreeReadInTheOrderOfItsPaths) {
    testing::TempDir dir;
    const auto mod = dir / "mod";
    write_file(mod / "Dark.mod", "dark");
    write_file(mod / "empty", "");
    for (int i = 0; i < 12; ++i) {
        const auto size = static_cast<std::size_t>(i == 7 ? 200'000 : i * 1000);
        write_file(mod / "data" / ("set" + std::to_string(i % 3)) / ("piece" + std::to_string(i)),
                   std::string(size, static_cast<char>('a' + i)));
    }
    fs::create_directories(mod / "data/empty folder");
    // Listed after "data" and before what it holds.
    write_file(mod / "data-b", "b");
    fs::create_symlink("Dark.mod", mod / "link to file");
    fs::create_directory_symlink("..", mod / "data/link up");
    fs::create_symlink("nowhere", mod / "dangling");
    for (const bool renumbering : {false, true}) {
        std::optional<testing::RemountedDrive> drive;
        if (renumbering) drive.emplace(testing::RemountedDrive::Kind::kRenumbering);
        const auto told = identity_told_in_copies(mod);
        ASSERT_TRUE(told && *told) << renumbering;
        EXPECT_EQ((*told)->in_copies, tree_read_in_order(mod, true)) << renumbering;
        EXPECT_EQ((*told)->fingerprint, renumbering ? tree_read_in_order(mod, false) : "");
    }
    ScopedFsFault unreadable(FsStep::kRead, mod / "data/set1/piece10", std::errc::io_error);
    const auto told = identity_told_in_copies(mod);
    ASSERT_FALSE(told);
    EXPECT_EQ(told.error(), std::errc::io_error);
}

TEST(EntryIdentity, NothingThereHasNoIdentityAndHoldsNothing) {
    testing::TempDir dir;
    auto identity = entry_identity(dir / "missing");
    ASSERT_TRUE(identity);
    EXPECT_EQ(*identity, std::nullopt);
    EXPECT_EQ(known_identity(dir / "missing/below"), std::nullopt);
    write_file(dir / "a", "one");
    EXPECT_FALSE(holds(dir / "missing", *known_identity(dir / "a")));
}

}  // namespace
}  // namespace tallowbox
