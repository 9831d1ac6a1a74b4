/*
 * Tests how one running copy claims a Unix socket and how a later copy hands over to it. Each
 * claim test uses a path inside a temporary folder, since the claim creates the socket's parent
 * folder and sets its mode. A claim that succeeds is either the listener or a handover, so the
 * tests check the result first and handed_over() second.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "support/fake_env.h"
#include "support/temp_dir.h"

namespace tallowbox::platform {
namespace {

TEST(SingleInstance, SocketLivesInAPrivateFolderUnderTheRuntimeFolder) {
    testing::FakeEnv env;
    env.values["XDG_RUNTIME_DIR"] = "/run/user/1000";
    EXPECT_EQ(single_instance_socket_path(env, "com.example"), "/run/user/1000/com.example/instance.sock");
    // A runtime folder that is not absolute is ignored. The fallback under /tmp carries the
    // effective user id, so users do not share a folder.
    env.values["XDG_RUNTIME_DIR"] = "relative";
    const auto fallback = single_instance_socket_path(env, "com.example");
    EXPECT_EQ(fallback.parent_path(), "/tmp/com.example-" + std::to_string(::geteuid()));
}

TEST(SingleInstance, SecondClaimHandsOverToTheFirst) {
    testing::TempDir runtime;
    const auto socket_path = runtime / "app" / "instance.sock";

    auto first = claim_single_instance(socket_path);
    ASSERT_TRUE(first) << first.error();
    EXPECT_FALSE(first->handed_over());
    EXPECT_GE(first->listen_fd(), 0);
    // Must return without waiting, or the test would hang here.
    EXPECT_FALSE(first->accept_handover());  // nobody has knocked yet

    struct stat info {};
    ASSERT_EQ(::stat(socket_path.parent_path().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // first must still be alive here, because its listening socket is what makes this claim a
    // handover.
    auto second = claim_single_instance(socket_path);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second->handed_over());
    EXPECT_EQ(second->listen_fd(), -1);
    EXPECT_TRUE(first->accept_handover());
}

TEST(SingleInstance, ASocketLeftByAnEndedCopyIsReplaced) {
    testing::TempDir runtime;
    const auto socket_path = runtime / "app" / "instance.sock";
    {
        // The inner block ends the claim but leaves the socket file behind, as the check after it
        // confirms.
        auto ended = claim_single_instance(socket_path);
        ASSERT_TRUE(ended);
    }
    ASSERT_TRUE(std::filesystem::exists(socket_path));
    auto next = claim_single_instance(socket_path);
    ASSERT_TRUE(next) << next.error();
    EXPECT_FALSE(next->handed_over());
}

TEST(SingleInstance, LooseFolderModeIsTightened) {
    testing::TempDir runtime;
    // The mode is set explicitly afterwards, because the umask would narrow the one given at
    // creation.
    std::filesystem::create_directory(runtime / "app");
    ::chmod((runtime / "app").c_str(), 0777);
    auto claim = claim_single_instance(runtime / "app" / "instance.sock");
    ASSERT_TRUE(claim);
    struct stat info {};
    ASSERT_EQ(::stat((runtime / "app").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SingleInstance, ALinkInPlaceOfTheFolderIsRefused) {
    testing::TempDir runtime;
    std::filesystem::create_directory(runtime / "elsewhere");
    std::filesystem::create_directory_symlink(runtime / "elsewhere", runtime / "app");
    // False here means the claim returned an error, not that it handed over.
    EXPECT_FALSE(claim_single_instance(runtime / "app" / "instance.sock"));
}

TEST(SingleInstance, OverlongPathIsAnError) {
    testing::TempDir runtime;
    // A Linux socket address holds 108 bytes of path, and the folder name alone takes 120.
    EXPECT_FALSE(claim_single_instance(runtime / std::string(120, 'x') / "instance.sock"));
}

}  // namespace
}  // namespace tallowbox::platform
