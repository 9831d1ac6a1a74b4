#pragma once
// The BepInEx release to provision: asked of the maker's release channel, with a built-in
// release for when the channel cannot be used and no package was verified before.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "json/json.h"
#include "runtime/download/http_client.h"

namespace tallowbox::valheim {

inline constexpr std::string_view kBepinexVersion = "5.4.23.5";
inline constexpr std::uint64_t kBepinexPackageLimit = 67'108'864;  // 64 MiB

struct BepinexRuntimeRelease {
    std::string version;  // names the cache folder
    std::string downloadUrl;
    std::string contentSha256;
    std::uint64_t sizeBytes = 0;
};

constexpr auto json_record(json::Is<BepinexRuntimeRelease>) {
    return json::record<BepinexRuntimeRelease>("BepinexRuntimeRelease", json::UnknownKeys::Ignore,
                                               json::field("version", &BepinexRuntimeRelease::version),
                                               json::field("downloadUrl", &BepinexRuntimeRelease::downloadUrl),
                                               json::field("contentSha256", &BepinexRuntimeRelease::contentSha256),
                                               json::field("sizeBytes", &BepinexRuntimeRelease::sizeBytes));
}

// The release used when the channel fails and nothing verified is cached, once its digest is
// published (has_published_digest): served from the maker's release storage.
BepinexRuntimeRelease builtin_bepinex_release();

// Blocking HTTPS client with the runtime user agent, 15 s to connect and 120 s per request.
std::optional<runtime::HttpClient> build_bepinex_http_client();
// The answer when that client cannot be made.
inline constexpr ErrorText kBepinexDownloadsUnavailable{"RUNTIME_NETWORK",
                                                        "Cannot initialize secure BepInEx downloads."};

// Whether a download of `release` can pass its digest check: the built-in release's digest is a
// placeholder until it is set from the published file, and a transfer that can never verify is
// not worth making.
bool has_published_digest(const BepinexRuntimeRelease& release);

// The channel's answer did not come before the transfer's time-out: the network stalls, so a
// second transfer on it would only cost a second time-out.
inline constexpr ErrorText kBepinexChannelTimedOut{"RUNTIME_CATALOG_TIMEOUT",
                                                   "The tallowbox BepInEx runtime channel did not answer in time."};

// The channel's answer, checked: the expected version (answered without the white space it may
// come with), a size within the limit, a SHA-256 digest (answered in lower case) and an address of
// the maker's release storage.
Result<BepinexRuntimeRelease> read_bepinex_channel_answer(std::string_view text);

// Asks the channel for its release: kBepinexChannelTimedOut when its answer timed out,
// RUNTIME_CATALOG_NETWORK when it cannot be reached otherwise or answers a failure,
// RUNTIME_CATALOG_FORMAT or the check's failure when its answer cannot be used.
Result<BepinexRuntimeRelease> ask_bepinex_channel();

}  // namespace tallowbox::valheim
