#include <gtest/gtest.h>

#include "core/command_error.h"
#include "core/display_path.h"
#include "support/log_capture.h"

namespace tallowbox {
namespace {

TEST(CommandError, LogsOnlyTheCode) {
    testing::LogCapture capture;
    auto error = command_error("STATE_LOCK", "The state is locked: secret detail.");
    EXPECT_EQ(error.code, "STATE_LOCK");
    EXPECT_EQ(error.message, "The state is locked: secret detail.");
    EXPECT_EQ(capture.records(),
              std::vector<std::string>{"[tallowbox_desktop][WARN] Local operation failed: STATE_LOCK"});
}

TEST(DisplayPath, StripsExactlyOneVerbatimPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(\\?\UNC\nas\games)", R"(\\nas\games)"},
        {R"(\\?\C:\x)", R"(C:\x)"},
        {R"(\\?\)", ""},
        {R"(\\?\unc\nas)", R"(unc\nas)"},
        {R"(\\?\\\?\C:\x)", R"(\\?\C:\x)"},
        {R"(C:\Games)", R"(C:\Games)"},
        {"", ""},
        {"/home/user/Games/../Valheim/", "/home/user/Games/../Valheim/"},
        {"bad\xff"
         "byte",
         "bad\xEF\xBF\xBD"
         "byte"},
    };
    for (auto [input, expected] : cases) {
        EXPECT_EQ(display_path(std::filesystem::path(input)), expected) << input;
    }
}

}  // namespace
}  // namespace tallowbox
