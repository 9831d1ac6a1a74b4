/*
 * Answers environment lookups from a map the test fills.
 */
#pragma once
// Environment variables a test sets.

#include <map>
#include <optional>
#include <string>

#include "platform/env.h"

namespace tallowbox::testing {

class FakeEnv final : public platform::Env {
public:
    std::map<std::string, std::string> values;
    std::optional<std::string> get(const std::string& name) const override {
        // Names match by exact case, and a variable set to an empty string still counts as set.
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

}  // namespace tallowbox::testing
