/*
 * Checks how processor and memory use of the game's processes is measured and reported. The
 * sampler compares two snapshots of a fake process list, with a fake steady clock deciding when a
 * new measurement is due; the command then picks the game's processes out of the sampler's figures
 * and sums them. Each test moves the clock, replaces the snapshot and refreshes, in that order,
 * because a refresh reads both.
 */
#include "valheim/session/session_resources.h"

#include <gtest/gtest.h>

#include "support/command_harness.h"
#include "support/fake_clock.h"
#include "support/fake_process_list.h"
#include "valheim/session/process_usage_sampler.h"
#include "valheim/session/session_fixture.h"

namespace tallowbox::valheim {
namespace {

using namespace std::chrono_literals;
using platform::ProcessEntry;
using testing_sessions::kGamePid;
using testing_sessions::kGameStartTime;

constexpr std::uint64_t kMiB = 1024 * 1024;

// The default start time is the same for every call, so a process id repeated in a later snapshot
// counts as the same process unless a test passes another start time.
ProcessEntry process(std::uint32_t pid, std::string name, std::chrono::microseconds cpu, std::uint64_t memory,
                     std::uint64_t start_time = 1) {
    return ProcessEntry{pid, std::move(name), start_time, cpu, memory};
}

class UsageTest : public ::testing::Test {
protected:
    // Four logical processors; the system accounts four seconds of processor time per second.
    void set(std::chrono::microseconds system_time, std::vector<ProcessEntry> entries) {
        // Replaces the whole list, so a process left out of the entries has ended as far as the
        // next snapshot shows.
        processes.set(platform::ProcessSnapshot{std::move(entries), system_time, 4});
    }
    float cpu_of(const ProcessUsageSampler& sampler, std::uint32_t pid) {
        for (const auto& usage : sampler.processes()) {
            if (usage.pid == pid) return usage.cpu_percent;
        }
        // This records a failure without stopping the test, so a value is still needed; -1 equals
        // none of the expected figures.
        ADD_FAILURE() << "no process " << pid;
        return -1;
    }

    testing::FakeProcessList processes;
    testing::FakeClock clock;
    platform::ScopedPlatform scoped{{.clock = &clock, .processes = &processes}};
};

TEST_F(UsageTest, CpuIsTheShareOfSystemTimeSinceTheLastMeasurementTimesTheProcessors) {
    ProcessUsageSampler sampler;
    set(100s, {process(1, "valheim.exe", 10s, 512 * kMiB), process(2, "steam", 1s, kMiB)});
    sampler.refresh();
    EXPECT_EQ(cpu_of(sampler, 1), 0.0f);  // nothing to compare with yet

    // The process gains 11.5 - 10 = 1.5 s while the system accounts 104 - 100 = 4 s: 1.5 / 4 times
    // 4 processors is 150 percent.
    clock.steady += 1s;
    set(104s, {process(1, "valheim.exe", 11500ms, 600 * kMiB), process(2, "steam", 1s, kMiB)});
    sampler.refresh();
    EXPECT_FLOAT_EQ(cpu_of(sampler, 1), 150.0f);  // one and a half processors busy
    EXPECT_EQ(cpu_of(sampler, 2), 0.0f);
    EXPECT_EQ(sampler.processes()[0].memory_bytes, 600 * kMiB);

    // Within 200 ms of the last measurement the figure stands, whatever the process did.
    for (auto step : {100ms, 100ms}) {
        // The two steps end 100 ms and exactly 200 ms after the measurement, so the limit itself
        // still belongs to the waiting time.
        clock.steady += step;
        set(105s, {process(1, "valheim.exe", 12s, 600 * kMiB)});
        sampler.refresh();
        EXPECT_FLOAT_EQ(cpu_of(sampler, 1), 150.0f);
    }
    // One millisecond more makes a new measurement due. It compares with 11.5 s and 104 s, not
    // with the snapshots at 105 s that were passed over; against those the process would show no
    // use at all.
    clock.steady += 1ms;
    set(108s, {process(1, "valheim.exe", 12s, 600 * kMiB), process(3, "new", 0s, kMiB)});
    sampler.refresh();
    EXPECT_FLOAT_EQ(cpu_of(sampler, 1), 50.0f);  // 0.5 s of the 4 s since the measurement at 1 s
    EXPECT_EQ(sampler.processes().size(), 2u);   // the ended steam process dropped out
}

TEST_F(UsageTest, AReusedProcessIdStartsAFreshMeasurement) {
    ProcessUsageSampler sampler;
    set(100s, {process(1, "valheim.exe", 10s, kMiB, 500)});
    sampler.refresh();
    clock.steady += 1s;
    set(104s, {process(1, "other", 1s, kMiB, 900)});
    // The start time changes from 500 to 900, which marks a new process. Its processor time is
    // lower than the old one's, so subtracting across the two would go below zero.
    sampler.refresh();
    EXPECT_EQ(cpu_of(sampler, 1), 0.0f);
}

class SessionResourcesTest : public UsageTest {
protected:
    tallowbox::testing::CommandHarness harness;
};

TEST_F(SessionResourcesTest, GameProcessesAreListedAndSummed) {
    constexpr const char* kIdle =
        R"({"running":false,"processCount":0,"cpuPercent":0.0,"memoryBytes":0,"processes":[]})";
    EXPECT_EQ(harness.call("valheim_session_resources").text, kIdle);

    testing_sessions::record_session(harness.storage(), "p1", ValheimLaunchMode::kProfile);
    set(100s, {process(kGamePid, "valheim.exe", 10s, 2 * kMiB, kGameStartTime), process(7, "steam", 5s, kMiB),
               process(8, "Valheim.EXE", 1s, 3 * kMiB)});
    // The first measurement only sets the baseline; percentages can be told from the second one
    // on.
    ASSERT_EQ(harness.call("valheim_session_resources").kind, ipc::Answer::Kind::kValue);
    // The game uses 2 s of 4 s on 4 processors, 200 percent, and the second one 0.1 s, 10 percent.
    // Steam is measured but not listed, and "Valheim.EXE" shows that case is ignored. The memory
    // sum is 2 + 3 MiB.
    clock.steady += 1s;
    set(104s, {process(kGamePid, "valheim.exe", 12s, 2 * kMiB, kGameStartTime), process(7, "steam", 6s, kMiB),
               process(8, "Valheim.EXE", 1100ms, 3 * kMiB)});
    EXPECT_EQ(harness.call("valheim_session_resources").text,
              R"({"running":true,"processCount":2,"cpuPercent":210.0,"memoryBytes":5242880,"processes":[)"
              R"({"processId":4242,"name":"valheim.exe","cpuPercent":200.0,"memoryBytes":2097152},)"
              R"({"processId":8,"name":"Valheim.EXE","cpuPercent":10.0,"memoryBytes":3145728}]})");

    // The recorded process counts whatever the sampler sees it named.
    processes.before_snapshot = [this](int taken) {
        // The list changes between two looks of one command: the session check has to see the game
        // under its own name, or the session would be forgotten, and the sampler then sees the
        // same id renamed.
        if (taken % 2 == 1) set(105s, {process(kGamePid, "renamed", 12s, kMiB)});
    };
    auto answer = harness.call("valheim_session_resources");
    EXPECT_NE(answer.text.find(R"("processCount":1,)"), std::string::npos) << answer.text;
    EXPECT_NE(answer.text.find(R"("name":"renamed")"), std::string::npos) << answer.text;
    processes.before_snapshot = nullptr;

    // With no process left the session has ended, so the idle answer returns and the slot is
    // cleared.
    processes.set({});
    EXPECT_EQ(harness.call("valheim_session_resources").text, kIdle);
    EXPECT_FALSE(**harness.storage().valheim.session_slot.lock());
}

TEST_F(SessionResourcesTest, PoisonedLocksAreReportedByName) {
    harness.storage().valheim.process_usage_sampler.lock()->poison();
    EXPECT_EQ(harness.call("valheim_session_resources").text,
              R"({"code":"SESSION_LOCK","message":"Process usage is unavailable."})");
    // Both locks are poisoned now and the slot's error is the one reported, so the slot is looked
    // at before the sampler.
    harness.storage().valheim.session_slot.lock()->poison();
    EXPECT_EQ(harness.call("valheim_session_resources").text,
              R"({"code":"SESSION_LOCK","message":"Launch state is unavailable."})");
}

}  // namespace
}  // namespace tallowbox::valheim
