#include <gtest/gtest.h>

#include <chrono>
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
    ASSERT_TRUE(launcher.start_detached("/usr/bin/touch", {(dir / "started here").string()}));
    EXPECT_TRUE(appears_within_seconds(dir / "started here", 10));

    auto missing = launcher.start_detached(dir / "no-such-program", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace tallowbox::platform
