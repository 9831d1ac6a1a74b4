/*
 * Pins the text format between page and native side: a request is a command name, a newline and
 * JSON arguments, and a reply is one JSON object. The tests follow a call from splitting, through
 * parsing its arguments, to encoding its answer.
 */
#include "webview/bridge_protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "ipc/request_limit.h"

namespace tallowbox::webview {
namespace {

TEST(BridgeProtocol, SplitsTheNameFromTheArguments) {
    auto request = split_bridge_request("app_info\n{\"a\":\"x\\ny\"}");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->command, "app_info");
    EXPECT_EQ(request->args_json, "{\"a\":\"x\\ny\"}");
    // The newline is required even without arguments: with it they are empty text, without it the
    // request is an error.
    EXPECT_EQ(split_bridge_request("plugin:window|close\n")->args_json, "");
    EXPECT_EQ(split_bridge_request("app_info").error(), "The request could not be read.");
}

TEST(BridgeProtocol, ARequestLongerThanTheLimitIsRefusedBeforeItsArgumentsAreRead) {
    const std::string start = "save_state\n{\"json\":\"";
    // The 20 bytes of start and the 2 that close the JSON are taken off the run of x, so a length
    // of 30 gets 8 of them and the request is exactly that long.
    auto request_of = [&](std::size_t length) { return start + std::string(length - start.size() - 2, 'x') + "\"}"; };
    EXPECT_TRUE(split_bridge_request(request_of(ipc::kRequestLimit)));
    EXPECT_EQ(split_bridge_request(request_of(ipc::kRequestLimit + 1)).error(),
              "The request is longer than 9437184 bytes.");
}

TEST(BridgeProtocol, ArgumentsThatAreNotJsonFailEveryArgument) {
    auto payload = parse_payload(R"({"path":"C:\\x"})");
    ASSERT_TRUE(payload.json);
    EXPECT_EQ(json::find_member(*payload.json, "path")->string(), "C:\\x");
    EXPECT_FALSE(parse_payload("{\"path\":").json);
    EXPECT_FALSE(parse_payload("").json);
    // Well-formed text can still fail by depth: 200 nested arrays are refused, 100 are accepted.
    EXPECT_FALSE(parse_payload(std::string(200, '[') + std::string(200, ']')).json);
    EXPECT_TRUE(parse_payload(std::string(100, '[') + std::string(100, ']')).json);
}

TEST(BridgeProtocol, ShellCommandArgumentsAreAnObject) {
    const json::Value empty(json::Value::Object{});
    EXPECT_EQ(json::find_member(parse_shell_args(R"({"value":"t"})"), "value")->string(), "t");
    // A valid array and broken text both become an empty object, so a member lookup still has an
    // object to search.
    EXPECT_EQ(parse_shell_args("[1]"), empty);
    EXPECT_EQ(parse_shell_args("{"), empty);
}

TEST(BridgeProtocol, RepliesKeepValueErrorAndRefusalApart) {
    EXPECT_EQ(encode_bridge_reply(ipc::value_answer(R"({"version":"0.1.13"})")),
              R"({"ok":true,"value":{"version":"0.1.13"}})");
    EXPECT_EQ(encode_bridge_reply(ipc::value_answer("null")), R"({"ok":true,"value":null})");
    EXPECT_EQ(encode_bridge_reply(ipc::Answer{ipc::Answer::Kind::kError, R"({"code":"STATE_LOCK","message":"x"})"}),
              R"({"ok":false,"error":{"code":"STATE_LOCK","message":"x"}})");
    // Refusal text is plain and gets quoted and escaped here, whereas value and error texts are
    // already JSON and go in unchanged.
    EXPECT_EQ(encode_bridge_reply(ipc::refusal_answer("Command \"x\" not found")),
              R"({"ok":false,"refusal":"Command \"x\" not found"})");
    // A name that is not UTF-8 still gives a JSON reply.
    EXPECT_EQ(encode_bridge_reply(ipc::refusal_answer("Command \xff\x01 not found")),
              "{\"ok\":false,\"refusal\":\"Command \xEF\xBF\xBD\\u0001 not found\"}");
}

}  // namespace
}  // namespace tallowbox::webview
