#include "platform/data_folder_lock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

extern char** environ;

namespace tallowbox::platform {
namespace {

TEST(DataFolderLock, OneHolderAtATimeAndTheFileStays) {
    testing::TempDir data;
    auto first = lock_data_folder(data.path());
    ASSERT_TRUE(first) << first.error();
    auto second = lock_data_folder(data.path());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "another copy of Tallowbox is already using the data folder " + data.path().string() +
                                  "; close it, then start again");

    *first = DataFolderLock();
    EXPECT_TRUE(lock_data_folder(data.path()));
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "tallowbox.lock"));
}

// Steam, the game or an installer started while the lock is held runs on after this process:
// it must not keep the data folder locked.
TEST(DataFolderLock, AProgramStartedByTheHolderDoesNotInheritIt) {
    testing::TempDir data;
    auto held = lock_data_folder(data.path());
    ASSERT_TRUE(held) << held.error();
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    char program[] = "/bin/cat";
    char* argv[] = {program, nullptr};
    pid_t pid = -1;
    // posix_spawn returns once the program runs, with what it inherited.
    const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_EQ(spawned, 0);

    *held = DataFolderLock();
    auto next = lock_data_folder(data.path());
    ::close(input[1]);  // cat ends at the end of its input
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(next) << next.error();
}

}  // namespace
}  // namespace tallowbox::platform
