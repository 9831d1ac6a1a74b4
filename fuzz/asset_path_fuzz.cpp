// Arbitrary bytes as the path of a request on the application's origin, and as an address a
// window is asked to go to: serving always answers with one of the embedded files (never another
// path the text may spell), and a window loads only its own origin and hands outside only what
// the external-link rule allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "assets/asset_bundle.h"
#include "assets/asset_serving.h"
#include "auth/external_link.h"
#include "ipc/permissions.h"
#include "webview/navigation.h"

namespace {

using namespace tallowbox;

const AssetBundle& bundle() {
    static const AssetBundle packed = bundle_files({
        {"/index.html", "<!doctype html><title>t</title>"},
        {"/assets/app.js", "console.log(1)"},
        {"/guide.html", "<p>guide</p>"},
        {"/docs/index.html", "<p>docs</p>"},
        {"/a b/%41.txt", "odd name"},
    });
    return packed;
}

const FrontendAssets& assets() {
    static const FrontendAssets set = [] {
        std::vector<AssetEntry> entries;
        for (const auto& entry : bundle().entries) entries.push_back({entry.path, entry.offset, entry.size});
        return FrontendAssets(std::as_bytes(std::span(bundle().blob)), entries, bundle().script_hashes);
    }();
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (percent_decode(text).size() > text.size()) std::abort();
    auto served = serve_asset(assets(), text);
    if (!served || !assets().get(served->path) || *assets().get(served->path) != served->body) std::abort();

    for (bool development_build : {false, true}) {
        auto verdict = webview::main_frame_navigation(text, development_build);
        auto origin = ipc::page_origin_of(text);
        bool own = origin == ipc::PageOrigin::kApp || (development_build && origin == ipc::PageOrigin::kDevServer);
        if ((verdict == webview::NavigationVerdict::kLoad) != own) std::abort();
        if (verdict == webview::NavigationVerdict::kOpenExternally && !auth::external_link_target(text)) std::abort();
    }
    auto popup = webview::new_window_request(text);
    if (popup == webview::NavigationVerdict::kLoad) std::abort();
    if ((popup == webview::NavigationVerdict::kOpenExternally) != auth::external_link_target(text).has_value()) {
        std::abort();
    }
    return 0;
}
