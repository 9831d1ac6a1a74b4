#pragma once
// Files that are not regular files (named pipes, sockets, device nodes), for tests of the copies
// and reads that must refuse them at once, and a bounded wait for code that might wait on a pipe.

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

namespace tallowbox::testing {

enum class SpecialFile { kPipe, kSocket, kDevice };

inline constexpr SpecialFile kSpecialFiles[] = {SpecialFile::kPipe, SpecialFile::kSocket, SpecialFile::kDevice};

std::string special_file_name(SpecialFile kind);

// Makes one at `file`, its folder first. False when the system refuses it: only a device node
// needs a right (CAP_MKNOD) that a test may lack.
bool make_special_file(const std::filesystem::path& file, SpecialFile kind);

// Opens and at once closes the writing end of the named pipe `pipe`, which lets a reader blocked
// in opening it go on (to the end of the file); nothing happens when no reader waits.
void release_pipe_reader(const std::filesystem::path& pipe);

// The answer of code that must never wait on the named pipe `pipe`. Should it not come within a
// bound far above any copy of a test tree, the test fails and the pipe's readers are let go until
// it comes, so that a test of code that waits on the pipe ends instead of hanging.
template <class T>
T answer_without_waiting_on(std::future<T> answer, const std::filesystem::path& pipe) {
    using namespace std::chrono_literals;
    if (answer.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "The call waited on the named pipe " << pipe;
        while (answer.wait_for(10ms) != std::future_status::ready) release_pipe_reader(pipe);
    }
    return answer.get();
}

}  // namespace tallowbox::testing
