// Every test sees only the processes it started, and theirs, as the test host does: a game of the
// same name that another test or program runs on the machine at the same time is never taken for
// a game already running, nor for the one a test's launch waits for. A test that swaps the process
// list with ScopedPlatform still sees its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "platform/descendant_process_list.h"
#include "platform/services.h"

namespace tallowbox::testing {
namespace {

class OwnProcessesOnly final : public ::testing::Environment {
public:
    void SetUp() override {
        saved_ = platform::services().processes;
        platform::services().processes = &own_;
    }
    void TearDown() override { platform::services().processes = saved_; }

private:
    platform::ProcProcessList every_;
    platform::DescendantProcessList own_{every_, static_cast<std::uint32_t>(::getpid())};
    const platform::ProcessList* saved_ = nullptr;
};

[[maybe_unused]] const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new OwnProcessesOnly);

}  // namespace
}  // namespace tallowbox::testing
