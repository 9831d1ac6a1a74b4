#pragma once
// The one HTTPS client behind every download: libcurl with certificate and host verification
// always on, https only (redirects included), and a fresh handle per request. Bodies are
// streamed to a file or kept in memory, never read past limit + 1 bytes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/command_error.h"
#include "core/result.h"

namespace tallowbox::runtime {

struct HttpClientOptions {
    std::string user_agent;
    std::chrono::seconds connect_timeout;
    // How long a request may go without a byte arriving, while it waits for the answer or inside
    // its body, before it ends as timed out. A transfer that keeps moving is never cut off, however
    // long it takes. A test may shorten it (runtime/endpoints.h's transfer_timeout).
    std::chrono::seconds stall_timeout;
};

// How a request went wrong; each caller maps these to its own code and message.
enum class HttpFailure {
    kRequest,           // unusable address, transport or TLS failure, refused redirect, or a status
                        // from 400 to 599
    kDeclaredTooLarge,  // the announced Content-Length is above the limit; nothing was written
    kTargetOpen,        // the target file could not be opened for writing
    kInterrupted,       // reading the body or writing it failed (for neither reason below)
    kTimedOut,          // nothing arrived for the stall time-out (before the answer or inside the
                        // body), or no connection was made within the connection time-out
    kDiskFull,          // the body could not be written for want of room on the target's disk
};

// What a finished transfer delivered. `bytes` is at most limit + 1: a body that goes past the
// limit is cut off there, so the caller sees "more than the limit" without the rest.
struct Download {
    std::uint64_t bytes = 0;
};

struct Body {
    std::string text;  // at most limit + 1 bytes
};

class HttpClient {
public:
    // None when libcurl cannot be set up or the extra CA file of the endpoints cannot be loaded.
    static std::optional<HttpClient> build(HttpClientOptions options);

    // GETs `url` into `target` (created or truncated once the answer's headers have passed).
    Result<Download, HttpFailure> download_to_file(const std::string& url, const std::filesystem::path& target,
                                                   std::uint64_t limit) const;

    // GETs `url` with extra request headers ("Name: value") into memory.
    Result<Body, HttpFailure> get(const std::string& url, const std::vector<std::string>& headers,
                                  std::uint64_t limit) const;

private:
    HttpClient(HttpClientOptions options, std::string ca_file)
        : options_(std::move(options)), ca_file_(std::move(ca_file)) {}

    HttpClientOptions options_;
    std::string ca_file_;
};

// The failure `text` answers when build() gives no client; when that is because libcurl cannot be
// loaded, the message names it.
CommandError client_unavailable(const ErrorText& text);

}  // namespace tallowbox::runtime
