/*
 * Drives a CommandHost with calls from different windows and page origins and checks both the
 * answer and what the call touched on its way. HostFixture wires a host to a temporary directory,
 * a one-command table and fixed permissions; its call method records payload reads and shell
 * commands in a Reached, so a test can tell a call refused early from one that got further.
 */
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_storage.h"
#include "ipc/command_host.h"
#include "support/fake_path_resolver.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

using ipc::Caller;
using ipc::PageOrigin;

Result<std::string> answer_routed() { return std::string("routed"); }

const ipc::CommandTable& host_table() {
    static const ipc::CommandTable table({ipc::sync_command<&answer_routed>("routed_command")});
    return table;
}

// Everything a call reached besides its answer.
struct Reached {
    int payload_reads = 0;
    std::vector<std::string> shell_commands;
};

class HostFixture {
public:
    HostFixture() : storage_(make_app_storage(dir_ / "data")) {
        paths_.data_dir = dir_ / "data";
        paths_.log_dir = dir_ / "logs";
    }

    ipc::Answer call(const Caller& caller, std::string_view name, Reached& reached, bool with_shell = true) {
        // The responder shares ownership of the promise, so it stays valid for as long as the host
        // keeps the responder. Answering twice would throw from set_value, and never answering
        // while still holding it would block the get below.
        auto promise = std::make_shared<std::promise<ipc::Answer>>();
        auto answer = promise->get_future();
        // Stays empty when with_shell is false, which stands for a host without a shell.
        ipc::ShellCommandRunner shell;
        if (with_shell) {
            shell = [&reached](std::string_view command, ipc::Responder respond) {
                reached.shell_commands.emplace_back(command);
                respond(ipc::value_answer("\"shell\""));
            };
        }
        host_.call(
            caller, name,
            [&reached] {
                ++reached.payload_reads;
                return ipc::Payload::from_json(json::Value(json::Value::Object{}));
            },
            [promise](ipc::Answer given) { promise->set_value(std::move(given)); }, shell);
        return answer.get();
    }

private:
    // Declaration order matters: storage_ is built from dir_, and host_ from the members above it,
    // so host_ must stay last.
    testing::TempDir dir_;
    testing::FakePathResolver paths_;
    std::unique_ptr<AppStorage> storage_;
    const ipc::Permissions permissions_{
        {{"main", {"routed_command", "unrouted_command", "plugin:window|close"}}, {"other", {"plugin:app|name"}}},
        false};
    ipc::CommandHost host_{host_table(), permissions_, paths_, storage_parts(*storage_)};
};

TEST(CommandHost, EveryCallIsCheckedBeforeItsArgumentsAreReadOrItIsRouted) {
    struct Case {
        std::string_view window;
        PageOrigin origin;
        std::string_view name;
        std::string_view answer;
        int payload_reads;
        bool reaches_shell;
    };
    // A refused call reads no payload, even from "main" when the origin is foreign or the dev
    // server. "unrouted_command" is permitted but not in the table, so its payload is read once
    // before it is not found. Permitted plugin commands go to the shell with the payload unread.
    const Case cases[] = {
        {"main", PageOrigin::kApp, "routed_command", "\"routed\"", 1, false},
        {"other", PageOrigin::kApp, "routed_command", "Command routed_command not allowed by ACL", 0, false},
        {"main", PageOrigin::kForeign, "routed_command", "Command routed_command not allowed by ACL", 0, false},
        {"main", PageOrigin::kApp, "unrouted_command", "Command unrouted_command not found", 1, false},
        {"main", PageOrigin::kApp, "plugin:window|close", "\"shell\"", 0, true},
        {"other", PageOrigin::kApp, "plugin:app|name", "\"shell\"", 0, true},
        {"main", PageOrigin::kApp, "plugin:app|name", "Command plugin:app|name not allowed by ACL", 0, false},
        {"main", PageOrigin::kDevServer, "plugin:window|close", "Command plugin:window|close not allowed by ACL", 0,
         false},
    };
    for (const auto& c : cases) {
        // A new host and Reached for each case keep the counts from adding up across cases.
        HostFixture host;
        Reached reached;
        EXPECT_EQ(host.call(Caller{c.window, c.origin}, c.name, reached).text, c.answer) << c.name;
        EXPECT_EQ(reached.payload_reads, c.payload_reads) << c.name;
        EXPECT_EQ(reached.shell_commands,
                  c.reaches_shell ? std::vector<std::string>{std::string(c.name)} : std::vector<std::string>{})
            << c.name;
    }
}

TEST(CommandHost, AShellCommandIsNotFoundWhereNoShellRunsIt) {
    HostFixture host;
    Reached reached;
    EXPECT_EQ(host.call(Caller{"main", PageOrigin::kApp}, "plugin:window|close", reached, false).text,
              "Command plugin:window|close not found");
    EXPECT_EQ(reached.payload_reads, 0);
}

}  // namespace
}  // namespace tallowbox
