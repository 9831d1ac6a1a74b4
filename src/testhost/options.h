#pragma once
// The test host's command line:
//
//   tallowbox-testhost [--stdio]                                   JSON lines (the default)
//   tallowbox-testhost --serve [PORT] [--page-settings JSON]       HTTP on 127.0.0.1 (PORT 0 or none: a free port)
//   tallowbox-testhost --commands                                  the commands pages may call, as JSON

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowbox::testhost {

inline constexpr std::string_view kUsage =
    "usage: tallowbox-testhost [--stdio]\n"
    "       tallowbox-testhost --serve [PORT] [--page-settings JSON-OBJECT]\n"
    "       tallowbox-testhost --commands\n";

struct Options {
    bool serve = false;
    bool list_commands = false;
    int port = 0;
    std::optional<std::string> page_settings;  // compact JSON text of an object
};

// Nothing when the arguments are not one of the forms above.
std::optional<Options> parse_options(std::span<const std::string_view> args);

}  // namespace tallowbox::testhost
