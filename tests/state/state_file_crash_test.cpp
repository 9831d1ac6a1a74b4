#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/files/leftover_temporaries.h"
#include "state/state_file.h"
#include "state_documents.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"

namespace tallowbox {
namespace {

TEST(StateFileCrash, ASaverKilledAtAnyMomentLeavesOneCompleteSavedDocument) {
    testing::TempDir dir;
    const auto state_file = dir / "state-v1.json";
    // Sizes differ widely, so a mix of two documents or a cut-off write cannot pass for either.
    std::vector<std::string> documents;
    for (int profiles : {1, 60, 3, 150}) documents.push_back(testing::state_v2(profiles).dump());
    testing::write_file(state_file, documents[0]);

    // Each killed child loads the state once, then saves the documents in turn, starting at its round's.
    std::unique_ptr<AppStorage> storage;
    testing::kill_while_repeating(
        30,
        [&](int round, int i) {
            if (i == 0) {
                storage = make_app_storage(dir.path());
                if (!load_state(storage->state).ok()) return false;
            }
            return save_state(storage->state, documents[static_cast<std::size_t>(round + i) % documents.size()]).ok();
        },
        [&](int round) {
            auto on_disk = testing::read_file_text(state_file);
            ASSERT_NE(std::find(documents.begin(), documents.end(), on_disk), documents.end())
                << "round " << round << ": " << on_disk.size() << " bytes that were never saved";
        });
    // A kill between creating and renaming the temporary file may leave it behind; nothing else appears.
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
        auto name = entry.path().filename().string();
        EXPECT_TRUE(name == "state-v1.json" || is_tallowbox_temporary(name)) << name;
    }
}

}  // namespace
}  // namespace tallowbox
