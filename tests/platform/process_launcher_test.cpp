#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

}  // namespace
}  // namespace tallowbox::platform
