#include "valheim/bepinex/bepinex_release.h"

#include "core/hashing.h"
#include "core/text/unicode.h"
#include "runtime/download/url_rules.h"
#include "runtime/endpoints.h"

namespace tallowbox::valheim {
namespace {

constexpr ErrorText kChannelMalformed{"RUNTIME_CATALOG_FORMAT", "The BepInEx runtime channel response was malformed."};

constexpr std::uint64_t kBuiltinSize = 629'910;
// SHA-256 of the archive published at the built-in address. It must be set from the published
// file: until then the built-in download fails its digest check and nothing unverified is used.
constexpr std::string_view kBuiltinSha256 = "0000000000000000000000000000000000000000000000000000000000000000";
// The channel answers one small record; anything longer is not that record.
constexpr std::uint64_t kChannelAnswerLimit = 1024 * 1024;

}  // namespace

Result<BepinexRuntimeRelease> ask_bepinex_channel() {
    auto client = build_bepinex_http_client();
    if (!client) return runtime::client_unavailable(kBepinexDownloadsUnavailable);
    auto body = client->get(runtime::current_endpoints().api_base + "/api/desktop/bepinex-runtime", {},
                            kChannelAnswerLimit);
    if (!body) {
        if (body.error() == runtime::HttpFailure::kTimedOut) return command_error(kBepinexChannelTimedOut);
        if (body.error() == runtime::HttpFailure::kRequest) {
            return command_error("RUNTIME_CATALOG_NETWORK", "Could not reach the tallowbox BepInEx runtime channel.");
        }
        return command_error(kChannelMalformed);
    }
    return read_bepinex_channel_answer(body->text);
}

Result<BepinexRuntimeRelease> read_bepinex_channel_answer(std::string_view text) {
    if (text.size() > kChannelAnswerLimit) {
        return command_error(kChannelMalformed);
    }
    auto release = json::read_text<BepinexRuntimeRelease>(text);
    if (!release) return command_error(kChannelMalformed);

    if (trim_white_space(release->version) != kBepinexVersion) {
        return command_error("RUNTIME_CATALOG_FORMAT", "The BepInEx runtime channel returned an unexpected version.");
    }
    // Named by the version itself: each spelling with white space around it would be a cache
    // folder of its own, holding a whole package that nothing removes.
    release->version = std::string(kBepinexVersion);
    if (release->sizeBytes < 1 || release->sizeBytes > kBepinexPackageLimit) {
        return command_error("RUNTIME_PACKAGE_SIZE", "The BepInEx package size is outside the safe download limit.");
    }
    if (!is_sha256_hex(release->contentSha256)) {
        return command_error("RUNTIME_VERIFY", "The BepInEx runtime channel did not include a valid SHA-256 digest.");
    }
    if (!runtime::is_trusted_release_url(release->downloadUrl, runtime::current_endpoints())) {
        return command_error("RUNTIME_PACKAGE_SOURCE",
                             "The BepInEx package does not point to an expected tallowbox release URL.");
    }
    release->contentSha256 = to_lower_ascii(release->contentSha256);
    return std::move(release).value();
}

BepinexRuntimeRelease builtin_bepinex_release() {
    return {
        .version = std::string(kBepinexVersion),
        .downloadUrl = runtime::current_endpoints().storage_base + "/runtime/bepinex/5.4.23.5/bepinex-5.4.23.5-win.zip",
        .contentSha256 = std::string(kBuiltinSha256),
        .sizeBytes = kBuiltinSize,
    };
}

bool has_published_digest(const BepinexRuntimeRelease& release) {
    return is_sha256_hex(release.contentSha256) && release.contentSha256.find_first_not_of('0') != std::string::npos;
}

std::optional<runtime::HttpClient> build_bepinex_http_client() {
    return runtime::HttpClient::build(
        {.user_agent = "Tallowbox-Desktop/0.1 (+" + runtime::current_endpoints().site_url + ")",
         .connect_timeout = std::chrono::seconds(15),
         .stall_timeout = std::chrono::seconds(120)});
}

}  // namespace tallowbox::valheim
