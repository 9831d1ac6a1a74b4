#pragma once
// Environment variables, behind a seam so tests can supply their own.

#include <optional>
#include <string>

namespace tallowbox::platform {

class Env {
public:
    virtual ~Env() = default;
    virtual std::optional<std::string> get(const std::string& name) const = 0;
};

class ProcessEnv final : public Env {
public:
    std::optional<std::string> get(const std::string& name) const override;
};

// The environment the program runs with; tests swap it with ScopedPlatform.
const Env& env();

}  // namespace tallowbox::platform
