#pragma once
// A temporary folder and a machine whose environment and registry are empty fakes, for code that
// looks around the machine for game installations. Fixtures derive from it and fill in what the
// case needs.

#include "platform/services.h"
#include "support/fake_env.h"
#include "support/fake_registry.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

struct FakeMachine {
    TempDir dir;
    testing::FakeEnv env;
    testing::FakeRegistry registry;
    platform::ScopedPlatform platform{
        platform::Services{.env = &env, .clock = nullptr, .random = nullptr, .registry = &registry}};
};

}  // namespace tallowbox::testing
