#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "state/state_file.h"
#include "state_documents.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

// Runs in the forked child until it is killed: saves the documents in turn, forever, and
// writes one byte to `ready` once the first save is done.
[[noreturn]] void save_in_a_loop(const std::filesystem::path& data_dir, const std::vector<std::string>& documents,
                                 std::size_t first, int ready) {
    auto storage = make_app_storage(data_dir);
    if (!load_state(storage->state).ok()) _exit(2);
    for (std::size_t i = first;; ++i) {
        if (!save_state(storage->state, documents[i % documents.size()]).ok()) _exit(3);
        if (i == first && ::write(ready, "r", 1) != 1) _exit(4);
    }
}

TEST(StateFileCrash, ASaverKilledAtAnyMomentLeavesOneCompleteSavedDocument) {
    testing::TempDir dir;
    const auto state_file = dir / "state-v1.json";
    // Sizes differ widely, so a mix of two documents or a cut-off write cannot pass for either.
    std::vector<std::string> documents;
    for (int profiles : {1, 60, 3, 150}) documents.push_back(testing::state_v2(profiles).dump());
    testing::write_file(state_file, documents[0]);

    constexpr int kKills = 30;
    for (int round = 0; round < kKills; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) save_in_a_loop(dir.path(), documents, static_cast<std::size_t>(round), ready[1]);
        close(ready[1]);
        char byte = 0;
        bool saved_once = ::read(ready[0], &byte, 1) == 1;  // end of file when the child died instead
        close(ready[0]);

        // Spread the kills over every step of the saves that follow the first.
        std::this_thread::sleep_for(std::chrono::microseconds((round * 1'373) % 40'000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(saved_once && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver stopped on its own: " << status;

        auto on_disk = testing::read_file_text(state_file);
        ASSERT_NE(std::find(documents.begin(), documents.end(), on_disk), documents.end())
            << "round " << round << ": " << on_disk.size() << " bytes that were never saved";
    }
    // A kill between creating and renaming the temporary file may leave it behind; nothing else appears.
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
        auto name = entry.path().filename().string();
        EXPECT_TRUE(name == "state-v1.json" || name.starts_with(".tmp")) << name;
    }
}

}  // namespace
}  // namespace tallowbox
