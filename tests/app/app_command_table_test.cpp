#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/app_command_table.h"
#include "json/parse.h"
#include "support/json_quote.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// The slots each command names as a call arrives, for one payload.
std::map<std::string, ipc::SlotNames> slots_named_at_arrival(const ipc::Payload& payload) {
    std::map<std::string, ipc::SlotNames> named;
    for (const auto& row : app_command_table().rows()) {
        if (row.slots_of) named.emplace(row.name, row.slots_of(payload));
    }
    return named;
}

// A call arrives on the window's thread, which must not wait on a sleeping drive: the slots named
// then come from the arguments' text alone, the same whether a folder argument spells a link, a
// folder or nothing at all.
TEST(AppCommandTable, SlotsNamedAsACallArrivesReadNoDisk) {
    testing::TempDir dir;
    fs::create_directories(dir / "game");
    const auto spelled = dir / "spelled";
    const auto folder = testing::json_quoted(spelled.string());
    const auto payload = ipc::Payload::from_json(
        json::parse(R"({"installationPath":)" + folder + R"(,"path":)" + folder + R"(,"sourceFolder":)" + folder +
                    R"(,"packFolder":)" + folder + R"(,"sourcePath":)" + folder +
                    R"(,"profileId":"p1","packId":"pack","name":"Pack","gameId":"kenshi"})")
            .value());

    const auto absent = slots_named_at_arrival(payload);
    ASSERT_FALSE(absent.empty());
    fs::create_directory_symlink(dir / "game", spelled);
    EXPECT_EQ(slots_named_at_arrival(payload), absent) << "a link was followed";
    fs::remove(spelled);
    fs::create_directory(spelled);
    EXPECT_EQ(slots_named_at_arrival(payload), absent) << "a folder was looked at";
}

}  // namespace
}  // namespace tallowbox
