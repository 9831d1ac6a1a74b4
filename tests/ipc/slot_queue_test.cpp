#include "ipc/slot_queue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallowbox::ipc {
namespace {

TEST(SlotQueue, ParksCommandsWhileTheSlotIsHeldAndStartsThemInArrivalOrder) {
    SlotQueues queues;
    std::vector<std::string> started;
    auto start = [&](std::string name) { return [&started, name] { started.push_back(name); }; };

    queues.enter("slot", start("a"));
    queues.enter("slot", start("b"));
    queues.enter("slot", start("c"));
    EXPECT_EQ(started, std::vector<std::string>{"a"});
    queues.leave("slot");
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b"}));
    queues.leave("slot");
    queues.leave("slot");  // c ends: the slot is free again
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c"}));
    queues.enter("slot", start("d"));
    EXPECT_EQ(started, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Slots of different names, one per profile for instance, are held apart.
TEST(SlotQueue, EachNameIsASlotOfItsOwn) {
    SlotQueues queues;
    std::vector<std::string> started;
    auto start = [&](std::string name) { return [&started, name] { started.push_back(name); }; };

    queues.enter("profile p1", start("install p1"));
    queues.enter("profile p2", start("install p2"));
    queues.enter("profile p1", start("delete p1"));
    EXPECT_EQ(started, (std::vector<std::string>{"install p1", "install p2"}));
    queues.leave("profile p2");
    EXPECT_EQ(started, (std::vector<std::string>{"install p1", "install p2"}));
    queues.leave("profile p1");
    EXPECT_EQ(started, (std::vector<std::string>{"install p1", "install p2", "delete p1"}));
}

}  // namespace
}  // namespace tallowbox::ipc
