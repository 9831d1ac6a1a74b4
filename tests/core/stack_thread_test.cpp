/*
 * Runs small jobs through run_on_stack_thread and checks the ways a run can end: with the job's
 * value, with the text of what the job threw, or with no thread created. The result tests false on
 * failure, and its error then carries a kind and a message.
 */
#include "core/stack_thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>
#include <thread>

namespace tallowbox {
namespace {

TEST(StackThread, RunsTheJobOnItsOwnThreadWithTheRequestedStack) {
    const auto caller = std::this_thread::get_id();
    auto stack = run_on_stack_thread<std::size_t>(kContextThreadStack, "context", [&] {
        EXPECT_NE(std::this_thread::get_id(), caller);
        pthread_attr_t attributes;
        std::size_t size = 0;
        // Asks the running thread for its own attributes, so the size is the one in force. The
        // call fills in the attribute object, which must be destroyed afterwards.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
        return size;
    });
    ASSERT_TRUE(stack);
    EXPECT_GE(*stack, kContextThreadStack);
}

TEST(StackThread, AJobThatThrowsIsReportedAsFailed) {
    auto outcome = run_on_stack_thread<int>(kContextThreadStack, "context",
                                            []() -> int { throw std::runtime_error("bad literal"); });
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, StackThreadFailure::Kind::kJobFailed);
    EXPECT_EQ(outcome.error().message, "bad literal");
}

TEST(StackThread, AnImpossibleStackIsReportedAsNotCreated) {
    auto outcome = run_on_stack_thread(1, "context", [] {});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, StackThreadFailure::Kind::kNotCreated);
    EXPECT_FALSE(outcome.error().message.empty());
}

}  // namespace
}  // namespace tallowbox
