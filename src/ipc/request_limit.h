#pragma once
// The most bytes one request may take on every road to the commands: a line of the test host, a
// message of the window's bridge, a body of the test host's HTTP server. The largest argument a
// command takes is the state text of at most 4 MiB; quoted inside a request, each of its quotes,
// backslashes and line breaks takes two bytes, hence twice that, and a MiB for the rest of the
// request. A longer request is refused before anything of it is parsed, and is never kept whole.

#include <cstddef>
#include <string>

namespace tallowbox::ipc {

inline constexpr std::size_t kRequestLimit = 9 * 1024 * 1024;

inline std::string request_too_long_text() {
    return "The request is longer than " + std::to_string(kRequestLimit) + " bytes.";
}

}  // namespace tallowbox::ipc
