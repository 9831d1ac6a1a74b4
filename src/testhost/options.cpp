/*
 * Turns the command line into Options, or into nothing when it fits no accepted form.
 * parse_options picks the mode from the first argument and hands what follows --serve to
 * parse_serve, which takes an optional port and then optional page settings, in that order.
 */
#include "testhost/options.h"

#include <charconv>

#include "json/json.h"

namespace tallowbox::testhost {
namespace {

std::optional<int> port_number(std::string_view text) {
    int port = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first character that doesn't fit the number, so the end check is
    // what rejects 80x; zero passes.
    if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
    return port;
}

std::optional<std::string> object_text(std::string_view text) {
    auto value = json::parse(text);
    if (!value || !value->is_object()) return std::nullopt;
    return json::write_compact(*value);
}

std::optional<Options> parse_serve(std::span<const std::string_view> args) {
    Options options;
    options.serve = true;
    std::size_t at = 0;
    if (at < args.size() && !args[at].starts_with("--")) {
        auto port = port_number(args[at++]);
        if (!port) return std::nullopt;
        options.port = *port;
    }
    if (at < args.size()) {
        // The flag and its value must be the last two arguments: for 8080 --page-settings {}, at
        // is 1 and 1 + 2 equals the size 3.
        if (args[at] != "--page-settings" || at + 2 != args.size()) return std::nullopt;
        options.page_settings = object_text(args[at + 1]);
        if (!options.page_settings) return std::nullopt;
    }
    return options;
}

}  // namespace

std::optional<Options> parse_options(std::span<const std::string_view> args) {
    if (args.empty() || (args.size() == 1 && args[0] == "--stdio")) return Options{};
    if (args[0] == "--serve") return parse_serve(args.subspan(1));
    if (args.size() == 1 && args[0] == "--commands") {
        Options options;
        options.list_commands = true;
        return options;
    }
    return std::nullopt;
}

}  // namespace tallowbox::testhost
