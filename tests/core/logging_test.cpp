/*
 * Checks the layout of a log line and the size limit of the log file. The layout test logs through
 * the global functions and reads back what a capture took. The limit tests give a sink a file
 * already close to a million bytes and write one 20-byte line, so that the sum falls on either
 * side of the limit or exactly on it.
 */
#include <gtest/gtest.h>

#include <regex>

#include <spdlog/details/log_msg.h>

#include "core/log_file_sink.h"
#include "core/logging.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

// Game targets are named by their callers; core writes whatever target it is given.
TEST(Logging, LineLayoutHasUtcDateTimeTargetAndUpperCaseLevel) {
    testing::LogCapture capture;
    log::info("tallowbox_desktop::kenshi", "Kenshi discovery started");
    log::error("tallowbox_desktop::valheim", "broken");
    // Leaves no line, so the count below stays at two.
    log::debug(log::kMain, "dropped below Info");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(
            R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[tallowbox_desktop::kenshi\]\[INFO\] Kenshi discovery started)")))
        << lines[0];
    EXPECT_EQ(capture.records()[1], "[tallowbox_desktop::valheim][ERROR] broken");
}

TEST(Logging, FileStartsAfreshBeforeAWriteThatWouldPassTheLimit) {
    testing::TempDir dir;
    auto file = dir / "tallowbox.log";
    // 999,990 bytes and a 20-byte line make 1,000,010, past the limit: the old bytes go before the
    // line is written, so the file holds that line alone.
    testing::write_file(file, std::string(999'990, 'x'));
    auto sink = std::make_shared<log::ResettingFileSink>(file, log::kLogFileLimit);
    sink->set_pattern("%v");  // 19 characters of text plus the newline: a 20-byte line
    spdlog::details::log_msg msg("t", spdlog::level::info, "nineteen characters");
    sink->log(msg);
    EXPECT_EQ(testing::read_file_text(file), "nineteen characters\n");

    // The size counts afresh after the reset: 20 bytes and 9 more are far below the limit, so this
    // line is appended.
    spdlog::details::log_msg next("t", spdlog::level::info, "appended");
    sink->log(next);
    EXPECT_EQ(testing::read_file_text(file), "nineteen characters\nappended\n");
}

TEST(Logging, AWriteThatExactlyReachesTheLimitKeepsTheFile) {
    testing::TempDir dir;
    auto file = dir / "tallowbox.log";
    // 999,980 and 20 make exactly 1,000,000, which still fits.
    testing::write_file(file, std::string(999'980, 'x'));
    auto sink = std::make_shared<log::ResettingFileSink>(file, log::kLogFileLimit);
    sink->set_pattern("%v");
    spdlog::details::log_msg msg("t", spdlog::level::info, "nineteen characters");
    sink->log(msg);
    EXPECT_EQ(std::filesystem::file_size(file), 1'000'000u);
}

}  // namespace
}  // namespace tallowbox
