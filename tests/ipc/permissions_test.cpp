#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/app_command_table.h"
#include "ipc/permissions.h"
#include "support/command_harness.h"

namespace tallowbox {
namespace {

using ipc::Caller;
using ipc::PageOrigin;

TEST(Permissions, TheTableHolds157DistinctNames) {
    std::set<std::string_view> names;
    for (auto name : ipc::allowed_app_commands()) names.insert(name);
    for (auto name : ipc::allowed_plugin_commands()) names.insert(name);
    EXPECT_EQ(ipc::allowed_app_commands().size(), 55u);
    EXPECT_EQ(names.size(), 157u);
}

TEST(Permissions, EveryRoutedCommandButTheCatalogStoreIsGranted) {
    std::set<std::string_view> granted(ipc::allowed_app_commands().begin(), ipc::allowed_app_commands().end());
    for (const auto& row : app_command_table().rows()) {
        EXPECT_EQ(granted.contains(row.name), row.name != "store_published_re_kenshi_catalog") << row.name;
        EXPECT_GE(row.name.size(), 8u);
        EXPECT_LE(row.name.size(), 33u);
    }
}

TEST(Permissions, GrantsBothWindowsOfTheAppOriginAlike) {
    const std::string_view names[] = {"app_info", "launch_valheim", "run_kenshi_test_lab_scenario",
                                      "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize",
                                      "plugin:dialog|open", "plugin:app|version"};
    for (auto window : {"main", "valheim-session"}) {
        for (auto name : names) EXPECT_TRUE(ipc::command_allowed(name, Caller{window, PageOrigin::kApp})) << name;
    }
}

TEST(Permissions, RefusesEverythingElse) {
    struct Case {
        std::string_view name;
        std::string_view window;
        PageOrigin origin;
    };
    const Case cases[] = {
        {"store_published_re_kenshi_catalog", "main", PageOrigin::kApp},
        {"plugin:log|log", "main", PageOrigin::kApp},
        {"plugin:window|maximize", "main", PageOrigin::kApp},
        {"plugin:window|create", "valheim-session", PageOrigin::kApp},
        {"plugin:window|set_size", "main", PageOrigin::kApp},
        {"no_such_command", "main", PageOrigin::kApp},
        {"App_info", "main", PageOrigin::kApp},
        {"app_info", "popup", PageOrigin::kApp},
        {"app_info", "Main", PageOrigin::kApp},
        {"app_info", "main", PageOrigin::kForeign},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ipc::command_allowed(c.name, Caller{c.window, c.origin})) << c.name << " " << c.window;
    }
}

TEST(Permissions, TheDevelopmentServerCountsOnlyInDevelopmentBuilds) {
    Caller dev{"main", PageOrigin::kDevServer};
    EXPECT_FALSE(ipc::command_allowed("app_info", dev, false));
    EXPECT_TRUE(ipc::command_allowed("app_info", dev, true));
    EXPECT_FALSE(ipc::command_allowed("store_published_re_kenshi_catalog", dev, true));
    EXPECT_FALSE(ipc::command_allowed("app_info", Caller{"main", PageOrigin::kForeign}, true));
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

TEST(Permissions, TheCheckComesBeforeRoutingAndArgumentDecoding) {
    testing::CommandHarness harness;
    Caller main{"main", PageOrigin::kApp};
    auto refused = harness.call_as(main, "store_published_re_kenshi_catalog", "5");
    EXPECT_EQ(refused.kind, ipc::Answer::Kind::kRefusal);
    EXPECT_EQ(refused.text, "Command store_published_re_kenshi_catalog not allowed by ACL");
    EXPECT_EQ(harness.call_as(main, "unknown_name").text, "Command unknown_name not allowed by ACL");
    EXPECT_EQ(harness.call_as(Caller{"main", PageOrigin::kForeign}, "app_info").text,
              "Command app_info not allowed by ACL");
    EXPECT_EQ(harness.call_as(main, "plugin:window|close").text, "Command plugin:window|close not found");
    EXPECT_EQ(harness.call_as(Caller{"valheim-session", PageOrigin::kApp}, "run_kenshi_test_lab_scenario").text,
              "invalid args `scenarioId` for command `run_kenshi_test_lab_scenario`: command "
              "run_kenshi_test_lab_scenario missing required key scenarioId");
}

}  // namespace
}  // namespace tallowbox
