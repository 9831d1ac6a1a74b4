/*
 * Answers requests for addresses and for the transfer timeout, and reads the environment only
 * while one process-wide atomic switch is on. With the switch off, callers get the compiled-in
 * addresses and their own timeout back. With it on, a table drives the replacement of values in a
 * fresh copy, so the constants themselves never change.
 */
#include "runtime/endpoints.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>

#include "platform/services.h"

namespace tallowbox::runtime {
namespace {

const Endpoints kProduction{
    .api_base = "https://api.tallowbox.gg",
    .site_url = "https://tallowbox.gg",
    .storage_base = "https://releases.tallowbox.gg",
    .storage_suffix = "r2.cloudflarestorage.com",
    .github_api_base = "https://api.github.com",
    .github_web_base = "https://github.com",
    .ca_file = "",
};

struct Override {
    const char* variable;
    // A pointer to member lets one loop write whichever string the row names. `site_url` has no
    // row, so it keeps its compiled-in value.
    std::string Endpoints::*field;
};

constexpr std::array kOverrides{
    Override{"TALLOWBOX_API_BASE", &Endpoints::api_base},
    Override{"TALLOWBOX_STORAGE_BASE", &Endpoints::storage_base},
    Override{"TALLOWBOX_STORAGE_SUFFIX", &Endpoints::storage_suffix},
    Override{"TALLOWBOX_GITHUB_API_BASE", &Endpoints::github_api_base},
    Override{"TALLOWBOX_GITHUB_WEB_BASE", &Endpoints::github_web_base},
    Override{"TALLOWBOX_CA_FILE", &Endpoints::ca_file},
};

std::atomic<bool> overrides_allowed{false};

// A base is joined with paths that start with "/", so a trailing one is dropped.
std::string without_trailing_slash(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

Endpoints current_endpoints() {
    Endpoints endpoints = kProduction;
    if (!overrides_allowed.load()) return endpoints;
    for (const auto& o : kOverrides) {
        auto value = platform::env().get(o.variable);
        if (value && !value->empty()) endpoints.*o.field = *value;
    }
    // Only values used as bases are trimmed, so "host//" becomes "host"; the suffix and the
    // certificate file path stay as given.
    endpoints.api_base = without_trailing_slash(endpoints.api_base);
    endpoints.storage_base = without_trailing_slash(endpoints.storage_base);
    endpoints.github_api_base = without_trailing_slash(endpoints.github_api_base);
    endpoints.github_web_base = without_trailing_slash(endpoints.github_web_base);
    return endpoints;
}

std::chrono::seconds transfer_timeout(std::chrono::seconds standard) {
    if (!overrides_allowed.load()) return standard;
    auto value = platform::env().get("TALLOWBOX_TRANSFER_TIMEOUT_SECONDS");
    if (!value) return standard;
    std::chrono::seconds::rep seconds = 0;
    const char* end = value->data() + value->size();
    auto [stop, error] = std::from_chars(value->data(), end, seconds);
    // The whole text must be a number of at least 1: "30" passes, while "30s" stops early, "0" is
    // too small and an empty text does not parse.
    if (error != std::errc() || stop != end || seconds < 1) return standard;
    // The variable can shorten the wait but not lengthen it: with a standard of 60, 5 gives 5 and
    // 600 gives 60.
    return std::min(standard, std::chrono::seconds(seconds));
}

void allow_endpoint_overrides(bool allowed) { overrides_allowed.store(allowed); }

}  // namespace tallowbox::runtime
