#include "core/command_error.h"

#include "core/logging.h"

namespace tallowbox {

CommandError command_error(std::string_view code, std::string_view message) {
    log::warn(log::kMain, "Local operation failed: " + std::string(code));
    return CommandError{code, std::string(message)};
}

nlohmann::ordered_json serialize_command_error(const CommandError& error) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["code"] = std::string(error.code);
    value["message"] = error.message;
    return value;
}

}  // namespace tallowbox
