/*
 * Builds the failure value and logs its code alone, without the message.
 */
#include "core/command_error.h"

#include "core/logging.h"

namespace tallowbox {

CommandError command_error(std::string_view code, std::string_view message) {
    log::warn(log::kMain, "Local operation failed: " + std::string(code));
    return CommandError{code, std::string(message)};
}

}  // namespace tallowbox
