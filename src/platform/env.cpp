/*
 * Reads variables from the process environment through getenv, so an unset variable gives nothing
 * while one set to empty text gives an empty string.
 */
#include "platform/env.h"

#include <cstdlib>

#include "platform/services.h"

namespace tallowbox::platform {

std::optional<std::string> ProcessEnv::get(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

const Env& env() { return *services().env; }

}  // namespace tallowbox::platform
