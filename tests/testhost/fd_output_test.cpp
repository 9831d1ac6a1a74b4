#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/temp_dir.h"
#include "testhost/fd_output.h"

namespace tallowbox::testhost {
namespace {

// Answers reach the descriptor whole and in order, each once it is flushed: short pieces gathered
// in the buffer, a piece larger than the buffer straight after what was gathered before it.
TEST(FdOutput, EachFlushDeliversEverythingWrittenInOrder) {
    testing::TempDir dir;
    const auto file = dir.path() / "answers";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        FdOutput blocks(fd);
        std::ostream out(&blocks);
        out << "{\"id\":1,\"ok\":" << 7 << "}\n";
        EXPECT_EQ(testing::read_file_text(file), "");
        out.flush();
        EXPECT_EQ(testing::read_file_text(file), "{\"id\":1,\"ok\":7}\n");

        const std::string large(300'000, 'x');
        out << "{\"id\":2,\"ok\":\"";
        out.write(nullptr, 0);  // an empty text, as a refusal's answer text is
        out.write(large.data(), static_cast<std::streamsize>(large.size()));
        out << "\"}\n";
        out.flush();
        EXPECT_TRUE(out.good());
        EXPECT_EQ(testing::read_file_text(file), "{\"id\":1,\"ok\":7}\n{\"id\":2,\"ok\":\"" + large + "\"}\n");
    }
    ::close(fd);
}

}  // namespace
}  // namespace tallowbox::testhost
