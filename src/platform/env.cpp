#include "platform/env.h"

#include <cstdlib>

#include "platform/services.h"

namespace tallowbox::platform {

std::optional<std::string> ProcessEnv::get(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> FakeEnv::get(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

const Env& env() { return *services().env; }

}  // namespace tallowbox::platform
