/*
 * Checks that copies and reads refuse a pipe, socket or device instead of blocking on it, and
 * leave the target as it was. The first test runs a table of single-file operations against each
 * kind of special file; the second copies a tree that holds one directly or through a link. Each
 * call that meets a special file runs on its own thread, because opening a pipe with no writer can
 * block for good. Kinds that can't be made here are passed over, which is accepted for device
 * nodes alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <string>

#include "core/files/copy_tree.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

using testing::SpecialFile;

// Brings results of differing value types to one error code, empty on success, so that the cases
// can share a signature.
template <class R>
std::error_code error_of(const R& result) {
    return result.ok() ? std::error_code() : result.error();
}

// Every copy of one file, and a read of a picked file, refuse anything but a regular file before they wait on it
// or make anything.
TEST(SpecialFileCopies, EachCopyOfAFileRefusesAPipeSocketOrDeviceAndMakesNothing) {
    struct Case {
        std::string what;
        // A plain function pointer is enough, as the lambdas capture nothing and get both paths as
        // arguments.
        std::error_code (*copy)(const fs::path& strange, const fs::path& folder);
    };
    const Case cases[] = {
        {"a copy renamed into place",
         [](const fs::path& strange, const fs::path& folder) {
             return error_of(copy_file_replacing(strange, folder / "new"));
         }},
        {"a synced copy renamed over a file",
         [](const fs::path& strange, const fs::path& folder) {
             // The name is taken here, so a refusal that came too late would show as a changed or
             // missing old file.
             return error_of(copy_file_replacing(strange, folder / "old", true));
         }},
        {"a staged copy where nothing stands",
         [](const fs::path& strange, const fs::path& folder) {
             return error_of(copy_file_into_staged_folder(strange, folder / "new"));
         }},
        {"a staged copy over a file",
         [](const fs::path& strange, const fs::path& folder) {
             return error_of(copy_file_into_staged_folder(strange, folder / "old"));
         }},
        {"a copy under a temporary name",
         [](const fs::path& strange, const fs::path& folder) {
             return error_of(copy_to_temporary_file(strange, folder));
         }},
        {"a read of a file the player picked",
         [](const fs::path& strange, const fs::path&) {
             auto read = read_limited_regular(strange, 1024);
             // This read's failure is a struct that carries its code in a field, so error_of does
             // not fit it.
             return read.ok() ? std::error_code() : read.error().error;
         }},
    };
    for (auto kind : testing::kSpecialFiles) {
        for (const auto& c : cases) {
            const std::string what = c.what + " of " + testing::special_file_name(kind);
            testing::TempDir dir;
            const auto strange = dir / "source" / "strange";
            if (!testing::make_special_file(strange, kind)) {
                // Making a device node usually needs privileges; a pipe or socket that can't be
                // made fails the test.
                ASSERT_EQ(kind, SpecialFile::kDevice) << what;
                continue;  // no right to make device nodes here
            }
            // Stands in the target for every case: the replacing ones aim at it, and the others
            // must leave it alone.
            testing::write_file(dir / "target" / "old", "old");
            auto error = testing::answer_without_waiting_on(
                std::async(std::launch::async, [&] { return c.copy(strange, dir / "target"); }), strange);
            EXPECT_EQ(error, not_a_regular_file()) << what;
            // The whole folder is compared, so a new file or a leftover temporary one fails the
            // case just as a changed old file does.
            EXPECT_EQ(testing::contents_at(dir / "target"), (std::map<std::string, std::string>{{"old", "old"}}))
                << what;
        }
    }
}

// A tree holding one (itself or a link to it) fails its copy naming it, before it is opened, and
// takes back what it made; one that the copy leaves out is passed over.
TEST(SpecialFileCopies, ATreeCopyRefusesAPipeSocketOrDeviceNamingIt) {
    for (auto kind : testing::kSpecialFiles) {
        for (bool through_link : {false, true}) {
            const std::string what = testing::special_file_name(kind) +
                                     (through_link ? " reached through a link" : " in the tree");
            testing::TempDir dir;
            testing::write_file(dir / "source" / "a.txt", "a");
            testing::write_file(dir / "source" / "sub" / "b.txt", "b");
            const auto strange = dir / "source" / "sub" / "strange";
            if (!testing::make_special_file(strange, kind)) {
                ASSERT_EQ(kind, SpecialFile::kDevice) << what;
                continue;  // no right to make device nodes here
            }
            // The entry the error has to name: the special file itself, or the link when the copy
            // meets it that way.
            auto named = strange;
            if (through_link) {
                named = dir / "source" / "z-link";
                fs::create_symlink(strange, named);
            }
            // In the link case the special file itself is left out, so z-link is the one way to
            // reach it and the failure can come from nowhere else. In the direct case nothing is
            // skipped.
            auto skip = [&](const ListedEntry& entry, bool) { return through_link && entry.name == "strange"; };
            auto copied = testing::answer_without_waiting_on(
                std::async(std::launch::async, [&] { return copy_tree(dir / "source", dir / "target", skip); }),
                strange);
            ASSERT_FALSE(copied.ok()) << what;
            EXPECT_EQ(copied.error().step, TreeCopyStep::kNotRegularFile) << what;
            EXPECT_EQ(copied.error().entry, named) << what;
            // The target did not exist before, so taking back what was made means the folder
            // itself is gone too, with any regular files already copied.
            EXPECT_FALSE(fs::exists(dir / "target")) << what;

            auto leave_out = [](const ListedEntry& entry, bool) { return entry.name == "strange"; };
            // The skip matches the name strange alone, so a z-link left in place would make this
            // copy fail as well.
            if (through_link) fs::remove(named);
            // Uses the same target again: the refused copy leaves nothing that hinders a later
            // one, and the rest of the tree arrives without the skipped entry.
            ASSERT_TRUE(copy_tree(dir / "source", dir / "target", leave_out).ok()) << what;
            EXPECT_EQ(testing::contents_at(dir / "target"),
                      (std::map<std::string, std::string>{{"a.txt", "a"}, {"sub", "<folder>"}, {"sub/b.txt", "b"}}))
                << what;
        }
    }
}

}  // namespace
}  // namespace tallowbox
