#include "ipc/slot_queue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowbox::ipc {
namespace {

TEST(SlotQueue, ParksCommandsWhileTheSlotIsHeldAndStartsThemInArrivalOrder) {
    SlotQueue queue;
    std::vector<std::string> started;
    auto start = [&](std::string name) { return [&started, name] { started.push_back(name); }; };

    queue.enter(start("a"));
    queue.enter(start("b"));
    queue.enter(start("c"));
    EXPECT_EQ(started, std::vector<std::string>{"a"});
    queue.leave();
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));
    queue.leave();
    queue.leave();  // c ends: the slot is free again
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c"}));
    queue.enter(start("d"));
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace tallowbox::ipc
