#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ipc/line_protocol.h"
#include "ipc/request_limit.h"
#include "state/state_file.h"
#include "support/command_harness.h"

namespace tallowbox {
namespace {

using ipc::Answer;

TEST(LineProtocol, ARequestNeedsOnlyItsCommand) {
    auto request = ipc::parse_request_line(R"({"cmd":"app_info"})");
    ASSERT_TRUE(request) << request.error().text;
    EXPECT_TRUE(request->id.is_null());
    EXPECT_EQ(request->window, "main");
    EXPECT_EQ(request->origin, ipc::PageOrigin::kApp);
    EXPECT_EQ(request->cmd, "app_info");
    ASSERT_TRUE(request->payload.json);
    EXPECT_EQ(*request->payload.json, json::Value(json::Value::Object{}));
}

TEST(LineProtocol, ReadsWindowOriginArgumentsAndTheBytesMark) {
    struct Case {
        std::string_view line;
        ipc::PageOrigin origin;
        bool bytes;
    };
    const Case cases[] = {
        {R"({"id":1,"window":"valheim-session","origin":"dev","cmd":"x","args":{"a":1}})", ipc::PageOrigin::kDevServer,
         false},
        {R"({"id":1,"window":"valheim-session","origin":"https://example.com","cmd":"x","args":{"a":1}})",
         ipc::PageOrigin::kForeign, false},
        {R"({"id":1,"window":"valheim-session","origin":"app","cmd":"x","args":{"a":1},"bytes":true})",
         ipc::PageOrigin::kApp, true},
    };
    for (const auto& c : cases) {
        auto request = ipc::parse_request_line(c.line);
        ASSERT_TRUE(request) << c.line;
        EXPECT_EQ(request->id, json::Value(1));
        EXPECT_EQ(request->window, "valheim-session");
        EXPECT_EQ(request->origin, c.origin);
        EXPECT_EQ(request->payload.json.has_value(), !c.bytes);
    }
}

TEST(LineProtocol, ALineThatIsNoRequestIsRefusedWithItsIdWhenItHasOne) {
    struct Case {
        std::string_view line;
        json::Value id;
        std::string text;
    };
    const Case cases[] = {
        {"not json", {}, "invalid request line: expected ident at line 1 column 2"},
        {R"({"id":"a"})", json::Value("a"), "invalid request line: missing field `cmd`"},
        {R"({"id":7,"cmd":5})", json::Value(7), "invalid request line: invalid type: integer `5`, expected a string"},
        {R"({"id":7,"cmd":"x","bytes":"yes"})", json::Value(7),
         "invalid request line: invalid type: string \"yes\", expected a boolean"},
        {"5", {}, "invalid request line: invalid type: integer `5`, expected struct Request"},
    };
    for (const auto& c : cases) {
        auto request = ipc::parse_request_line(c.line);
        ASSERT_FALSE(request) << c.line;
        EXPECT_EQ(request.error().id, c.id) << c.line;
        EXPECT_EQ(request.error().text, c.text);
    }
}

std::string answer_line(const json::Value& id, const Answer& answer) {
    std::ostringstream out;
    ipc::write_answer_line(out, id, answer);
    return out.str();
}

TEST(LineProtocol, AnswerLinesKeepTheThreeKindsApart) {
    json::Value id("r1");
    EXPECT_EQ(answer_line(id, ipc::value_answer(R"({"a":[1]})")), R"({"id":"r1","ok":{"a":[1]}})"
                                                                  "\n");
    EXPECT_EQ(answer_line(id, ipc::error_answer(CommandError{"X_Y", "Broke."})),
              R"({"id":"r1","error":{"code":"X_Y","message":"Broke."}})"
              "\n");
    EXPECT_EQ(answer_line(json::Value(), ipc::refusal_answer("Command \"q\" not found")),
              R"({"id":null,"refused":"Command \"q\" not found"})"
              "\n");
}

TEST(LineProtocol, AnAnswersTextIsNotCopiedIntoItsMember) {
    const Answer answer = ipc::value_answer(std::string(100'000, '1'));
    const auto member = ipc::answer_member(answer);
    EXPECT_EQ(member.start, "\"ok\":");
    EXPECT_EQ(member.text.data(), answer.text.data());
    EXPECT_EQ(member.size(), 5u + 100'000u);
}

TEST(LineProtocol, ServesEveryLineAndReturnsAfterTheLastAnswer) {
    testing::CommandHarness harness;
    std::istringstream in(
        "{\"id\":1,\"cmd\":\"list_test_lab_scenarios\"}\n"
        "\n"
        "{\"id\":2,\"cmd\":\"store_published_re_kenshi_catalog\",\"args\":{}}\n"
        "[1,]\n"
        "{\"id\":3,\"window\":\"popup\",\"cmd\":\"app_info\"}\n"
        "{\"id\":4,\"cmd\":\"run_kenshi_test_lab_scenario\",\"bytes\":true}\n");
    std::ostringstream out;
    ipc::serve_lines(in, out, harness.host());
    std::vector<std::string> lines;
    std::istringstream written(out.str());
    for (std::string line; std::getline(written, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            R"({"id":1,"error":{"code":"TEST_LAB_DISABLED","message":"The Test Lab is available only in development builds."}})",
            R"({"id":2,"refused":"Command store_published_re_kenshi_catalog not allowed by ACL"})",
            R"({"id":3,"refused":"Command app_info not allowed by ACL"})",
            R"({"id":4,"refused":"invalid args `scenarioId` for command `run_kenshi_test_lab_scenario`: command run_kenshi_test_lab_scenario expected a value for key scenarioId but the IPC call used a bytes payload"})",
            R"({"id":null,"refused":"invalid request line: trailing comma at line 1 column 4"})",
        }));
}

std::vector<std::string> served_lines(testing::CommandHarness& harness, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    ipc::serve_lines(in, out, harness.host());
    std::vector<std::string> lines;
    std::istringstream written(out.str());
    for (std::string line; std::getline(written, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A save_state request line of exactly `length` bytes.
std::string save_state_line(int id, std::size_t length) {
    const std::string start = "{\"id\":" + std::to_string(id) + ",\"cmd\":\"save_state\",\"args\":{\"json\":\"";
    const std::string end = "\"}}";
    return start + std::string(length - start.size() - end.size(), 'x') + end;
}

TEST(LineProtocol, ALineLongerThanARequestIsRefusedAndTheNextIsRead) {
    testing::CommandHarness harness;
    ASSERT_EQ(served_lines(harness, "{\"id\":1,\"cmd\":\"load_state\"}\n"),
              std::vector<std::string>{R"({"id":1,"ok":null})"});
    const auto lines = served_lines(
        harness, save_state_line(2, kStateSizeLimit + 100) + "\n" + save_state_line(3, ipc::kRequestLimit) + "\n" +
                     save_state_line(4, ipc::kRequestLimit + 1) + "\n" + "{\"id\":5,\"cmd\":\"load_state\"}\n");
    const std::string state_size = R"("error":{"code":"STATE_SIZE","message":"State exceeds the size limit."}})";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"id":2,)" + state_size,
                         R"({"id":3,)" + state_size,
                         R"({"id":5,"ok":null})",
                         R"({"id":null,"refused":"invalid request line: longer than 9437184 bytes"})",
                     }));
}

// Counts the flushes that reach the answer stream.
class FlushCounter : public std::stringbuf {
public:
    std::atomic<int> flushes{0};

protected:
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(LineProtocol, ReadingNeverFlushesTheAnswersBehindTheWritersBack) {
    testing::CommandHarness harness;
    FlushCounter counter;
    std::ostream out(&counter);
    std::string requests;
    for (int id = 0; id < 50; ++id) requests += "{\"id\":" + std::to_string(id) + ",\"cmd\":\"app_info\"}\n";
    std::istringstream in(requests);
    in.tie(&out);  // as std::cin is tied to std::cout
    ipc::serve_lines(in, out, harness.host());
    // One flush per answer, each under the writers' lock; none from the reads.
    EXPECT_EQ(counter.flushes.load(), 50);
    const std::string written = counter.str();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 50);
    EXPECT_EQ(in.tie(), &out);
}

}  // namespace
}  // namespace tallowbox
