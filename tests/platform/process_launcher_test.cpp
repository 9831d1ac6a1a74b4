#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/process_launcher.h"
#include "support/temp_dir.h"

namespace tallowbox::platform {
namespace {

namespace fs = std::filesystem;

// The child runs on its own; give it a generous, bounded time to leave its mark.
bool appears_within_seconds(const fs::path& file, int seconds) {
    for (int i = 0; i < seconds * 100 && !fs::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(file);
}

TEST(SpawnLauncher, StartsAProgramWithItsArguments) {
    testing::TempDir dir;
    SpawnLauncher launcher;
    ASSERT_TRUE(launcher.start_detached("/usr/bin/touch", {(dir / "started here").string()}, {}));
    EXPECT_TRUE(appears_within_seconds(dir / "started here", 10));

    auto missing = launcher.start_detached(dir / "no-such-program", {}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

TEST(SpawnLauncher, AddsVariablesToItsOwnEnvironment) {
    testing::TempDir dir;
    SpawnLauncher launcher;
    ASSERT_TRUE(::getenv("PATH"));
    const auto seen = dir / "seen";
    // The script writes under a second name and renames, so the file appears whole.
    const std::string script = "printf '%s|%s|%s' \"$TALLOWBOX_ADDED\" \"$HOME\" \"${PATH:+kept}\" > '" +
                               seen.string() + ".part' && mv '" + seen.string() + ".part' '" + seen.string() + "'";
    ASSERT_TRUE(launcher.start_detached("/bin/sh", {"-c", script}, {"TALLOWBOX_ADDED=a=b", "HOME=/elsewhere"}));
    ASSERT_TRUE(appears_within_seconds(seen, 10));
    EXPECT_EQ(testing::read_file_text(seen), "a=b|/elsewhere|kept");
}

// Our standard streams may be pipes a client reads to their end; a program we start gets none of
// them. The child says where its streams lead through a named pipe, which the test reads to its end:
// that end comes once the child has written and exited.
TEST(SpawnLauncher, TheProgramGetsNullStreams) {
    testing::TempDir dir;
    const auto report = dir / "report";
    ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
    // Looked at before the report is opened on a stream of its own.
    const std::string script =
        "s=; for fd in 0 1 2; do s=\"$s$fd $(readlink /proc/$$/fd/$fd)\\n\"; done; printf \"$s\" > '" +
        report.string() + "'";
    SpawnLauncher launcher;
    ASSERT_TRUE(launcher.start_detached("/bin/sh", {"-c", script}, {}));
    std::ifstream read_end(report);
    const std::string seen((std::istreambuf_iterator<char>(read_end)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "0 /dev/null\n1 /dev/null\n2 /dev/null\n");
}

}  // namespace
}  // namespace tallowbox::platform
