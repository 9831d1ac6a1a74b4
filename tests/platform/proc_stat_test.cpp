/*
 * Feeds fixed text to the two /proc parsers and checks the numbers they take out and the input
 * they refuse.
 */
#include "platform/proc_stat.h"

#include <gtest/gtest.h>

namespace tallowbox::platform {
namespace {

TEST(ProcStat, FieldsAreCountedFromTheLastParenthesis) {
    // The expected values come from here: CPU time 250 + 50 = 300, start time 987654, 2500
    // resident pages and parent 1.
    const std::string tail = " S 1 2 3 4 5 6 7 8 9 10 250 50 0 0 20 0 30 0 987654 4096 2500 0 0 0\n";
    struct Case {
        std::string text;
        std::optional<ProcPidStat> stat;
    };
    // A process name may itself hold spaces and parentheses, as in "(a) b) (c)", so only the last
    // ")" marks where the fields begin. Zombie and dead processes give no result even though their
    // numbers are sound.
    const Case cases[] = {
        {"12345 (Valheim.x86_64)" + tail, ProcPidStat{300, 987654, 2500, 1}},
        {"7 (a) b) (c)" + tail, ProcPidStat{300, 987654, 2500, 1}},
        {"7 (a b  c)" + tail, ProcPidStat{300, 987654, 2500, 1}},
        {"7 (zombie) Z 1 2 3 4 5 6 7 8 9 10 250 50 0 0 20 0 30 0 987654 4096 2500\n", std::nullopt},
        {"7 (dead) X 1 2 3 4 5 6 7 8 9 10 250 50 0 0 20 0 30 0 987654 4096 2500\n", std::nullopt},
        {"7 (short) S 1 2 3", std::nullopt},
        {"7 (bad) S 1 2 3 4 5 6 7 8 9 10 x 50 0 0 20 0 30 0 987654 4096 2500\n", std::nullopt},
        {"7 (orphan) S -1 2 3 4 5 6 7 8 9 10 250 50 0 0 20 0 30 0 987654 4096 2500\n", std::nullopt},
        {"7 (sign) S 1 2 3 4 5 6 7 8 9 10 -1 50 0 0 20 0 30 0 987654 4096 2500\n", std::nullopt},
        {"no parenthesis" + tail, std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_proc_pid_stat(c.text), c.stat) << c.text;
}

TEST(ProcStat, TheCpuLineAddsUpItsFirstEightFields) {
    // 1 to 8 add up to 36. The 100 and 1000 are guest times, which Linux already counts in the
    // user and nice fields.
    EXPECT_EQ(parse_proc_cpu_total("cpu  1 2 3 4 5 6 7 8 100 1000\ncpu0 9 9 9\n"), 36u);
    // A field that is no number adds nothing, and the sum goes on past it: 1 + 3 = 4.
    EXPECT_EQ(parse_proc_cpu_total("cpu 1 x 3"), 4u);
    // The total has to be on the first line; a later one is not searched for.
    EXPECT_EQ(parse_proc_cpu_total("cpu0 1 2 3\ncpu 1 2 3\n"), std::nullopt);
    EXPECT_EQ(parse_proc_cpu_total(""), std::nullopt);
}

}  // namespace
}  // namespace tallowbox::platform
