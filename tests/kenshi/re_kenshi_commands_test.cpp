/*
 * Checks the RE_Kenshi commands from the outside: which kind of answer and which text come back
 * through the dispatcher, and how the command table says they run. The first test calls commands
 * on a harness that starts without a stored catalog, and the second reads table rows without
 * running anything.
 */
#include <gtest/gtest.h>

#include "app/app_command_table.h"
#include "support/command_harness.h"

namespace tallowbox::runtime {
namespace {

using ipc::Answer;

TEST(RuntimeCommands, AnswerThroughTheDispatcher) {
    testing::CommandHarness harness;
    auto listed = harness.call("list_re_kenshi_releases");
    EXPECT_EQ(listed.kind, Answer::Kind::kValue);
    EXPECT_EQ(listed.text,
              R"({"schemaVersion":1,"source":"github:BFrizzleFoShizzle/RE_Kenshi","refreshedAt":"","releases":[]})");

    // No catalog has been stored in this harness, so its release list is empty and 0.3.5 cannot be
    // found there.
    auto unknown = harness.call("cache_re_kenshi_release", R"({"version":"0.3.5"})");
    EXPECT_EQ(unknown.kind, Answer::Kind::kError);
    EXPECT_EQ(
        unknown.text,
        R"({"code":"RUNTIME_RELEASE_UNKNOWN","message":"Refresh official releases before downloading this RE_Kenshi version."})");

    auto not_cached = harness.call("open_re_kenshi_installer", R"({"version":"0.3.5","installationPath":"/nowhere"})");
    EXPECT_EQ(not_cached.kind, Answer::Kind::kError);
    EXPECT_NE(not_cached.text.find("RUNTIME_NOT_CACHED"), std::string::npos);

    // The arguments decode here, so the command itself turns down the empty release list with an
    // error.
    auto empty = harness.call("store_published_re_kenshi_catalog",
                              R"({"catalog":{"schemaVersion":1,"source":"s","refreshedAt":"","releases":[]}})");
    EXPECT_EQ(empty.kind, Answer::Kind::kError);
    EXPECT_NE(empty.text.find("RUNTIME_CATALOG_EMPTY"), std::string::npos);

    // A string where schemaVersion needs a number cannot be decoded, which gives a refusal instead
    // of a command error.
    auto refused = harness.call("store_published_re_kenshi_catalog", R"({"catalog":{"schemaVersion":"1"}})");
    EXPECT_EQ(refused.kind, Answer::Kind::kRefusal);
}

TEST(RuntimeCommands, LongCommandsRunOnTheBlockingPoolWithTheirDeadWorkerErrors) {
    // The code and message are what the row holds for a worker that dies before it answers. Both
    // catalog commands share one pair, and the download has its own.
    struct Case {
        std::string_view name;
        std::string_view code;
        std::string_view message;
    };
    const Case cases[] = {
        {"refresh_re_kenshi_releases", "RUNTIME_CATALOG", "The runtime catalog task stopped unexpectedly."},
        {"store_published_re_kenshi_catalog", "RUNTIME_CATALOG", "The runtime catalog task stopped unexpectedly."},
        {"cache_re_kenshi_release", "RUNTIME_DOWNLOAD", "The runtime download task stopped unexpectedly."},
    };
    for (const auto& c : cases) {
        const auto* row = app_command_table().find(c.name);
        // This has to stop the test, because the row is dereferenced next.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->mode, ipc::Mode::kAsyncBlocking);
        ASSERT_TRUE(row->dead_worker.has_value());
        EXPECT_EQ(row->dead_worker->code, c.code);
        EXPECT_EQ(row->dead_worker->message, c.message);
    }
    EXPECT_EQ(app_command_table().find("list_re_kenshi_releases")->mode, ipc::Mode::kSync);
    EXPECT_EQ(app_command_table().find("open_re_kenshi_installer")->mode, ipc::Mode::kSync);
}

}  // namespace
}  // namespace tallowbox::runtime
