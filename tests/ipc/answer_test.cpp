/*
 * Checks that error_answer gives an answer of kind kError whose text is compact JSON, with the
 * code before the message.
 */
#include <gtest/gtest.h>

#include "ipc/answer.h"

namespace tallowbox::ipc {
namespace {

TEST(ErrorAnswer, CodeThenMessageAsCompactJson) {
    const CommandError cases[] = {
        {"STATE_LOCK", "The state is locked: secret detail."},
        {"X", "quote \" slash / tab \t \x01 caf\xC3\xA9"},
    };
    // Quote, tab and the \x01 byte come out escaped; the slash and the two UTF-8 bytes of é pass
    // unchanged.
    const char* expected[] = {
        R"({"code":"STATE_LOCK","message":"The state is locked: secret detail."})",
        "{\"code\":\"X\",\"message\":\"quote \\\" slash / tab \\t \\u0001 caf\xC3\xA9\"}",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Answer answer = error_answer(cases[i]);
        EXPECT_EQ(answer.kind, Answer::Kind::kError);
        EXPECT_EQ(answer.text, expected[i]);
    }
}

}  // namespace
}  // namespace tallowbox::ipc
