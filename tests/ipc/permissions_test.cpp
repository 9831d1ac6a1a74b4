#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ipc/permissions.h"

namespace tallowbox {
namespace {

using ipc::Caller;
using ipc::PageOrigin;

ipc::Permissions two_windows(bool development_build) {
    return ipc::Permissions({{"main", {"b_command", "a_command"}}, {"second", {"b_command"}}}, development_build);
}

TEST(Permissions, GrantsEachWindowItsOwnCommandsByExactName) {
    struct Case {
        std::string_view name;
        std::string_view window;
        PageOrigin origin;
        bool allowed;
    };
    const Case cases[] = {
        {"a_command", "main", PageOrigin::kApp, true},
        {"b_command", "main", PageOrigin::kApp, true},
        {"b_command", "second", PageOrigin::kApp, true},
        {"a_command", "second", PageOrigin::kApp, false},
        {"A_command", "main", PageOrigin::kApp, false},
        {"a_command ", "main", PageOrigin::kApp, false},
        {"", "main", PageOrigin::kApp, false},
        {"a_command", "Main", PageOrigin::kApp, false},
        {"a_command", "popup", PageOrigin::kApp, false},
        {"a_command", "main", PageOrigin::kForeign, false},
        {"a_command", "main", PageOrigin::kDevServer, false},
    };
    const auto permissions = two_windows(false);
    for (const auto& c : cases) {
        EXPECT_EQ(permissions.allows(c.name, Caller{c.window, c.origin}), c.allowed) << c.name << " " << c.window;
    }
}

TEST(Permissions, TheDevelopmentServerCountsOnlyInDevelopmentBuilds) {
    const auto permissions = two_windows(true);
    EXPECT_TRUE(permissions.allows("a_command", Caller{"main", PageOrigin::kDevServer}));
    EXPECT_FALSE(permissions.allows("a_command", Caller{"second", PageOrigin::kDevServer}));
    EXPECT_FALSE(permissions.allows("a_command", Caller{"main", PageOrigin::kForeign}));
}

TEST(Permissions, ListsWhatEachWindowIsGranted) {
    const auto permissions = two_windows(false);
    EXPECT_EQ(permissions.granted("main"), (std::vector<std::string>{"a_command", "b_command"}));
    EXPECT_EQ(permissions.granted("second"), (std::vector<std::string>{"b_command"}));
    EXPECT_TRUE(permissions.granted("popup").empty());
    EXPECT_EQ(ipc::not_allowed_text("a_command"), "Command a_command not allowed by ACL");
}

TEST(Permissions, ClassifiesPagesByTheirExactOrigin) {
    struct Case {
        std::string_view url;
        PageOrigin origin;
    };
    const Case cases[] = {
        {"tallowbox://localhost/", PageOrigin::kApp},
        {"tallowbox://localhost/session.html?profile=x", PageOrigin::kApp},
        {"tallowbox://localhost", PageOrigin::kApp},
        {"tallowbox://localhost.evil.com/", PageOrigin::kForeign},
        {"tallowbox://localhost@evil.com/", PageOrigin::kForeign},
        {"http://127.0.0.1:1420/", PageOrigin::kDevServer},
        {"http://127.0.0.1:1420/src/main.tsx#x", PageOrigin::kDevServer},
        {"http://127.0.0.1:14200/", PageOrigin::kForeign},
        {"http://127.0.0.1:1420@evil.com/", PageOrigin::kForeign},
        {"https://127.0.0.1:1420/", PageOrigin::kForeign},
        {"http://localhost:1420/", PageOrigin::kForeign},
        {"https://example.com/", PageOrigin::kForeign},
        {"", PageOrigin::kForeign},
    };
    for (const auto& c : cases) EXPECT_EQ(ipc::page_origin_of(c.url), c.origin) << c.url;
}

}  // namespace
}  // namespace tallowbox
