// The page's weight as the program carries it: the Brotli streams of its JavaScript and CSS
// (/assets/*.js and /assets/*.css), packed from the page's build output by the same code as the
// embedding step, against their uncompressed bytes. Art is not counted.
//
//   bench_page_size build/frontend/dist

#include <cstdio>
#include <string>
#include <string_view>

#include "assets/asset_bundle.h"
#include "assets/frontend_assets.h"

using namespace tallowbox;

namespace {

constexpr double kGoalKb = 300;

bool is_code(std::string_view path) {
    return path.starts_with("/assets/") && (path.ends_with(".js") || path.ends_with(".css"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_page_size <the page's build folder>\n");
        return 2;
    }
    auto bundle = bundle_folder(argv[1]);
    if (!bundle) {
        std::fprintf(stderr, "cannot pack the page: %s\n", bundle.error().c_str());
        return 1;
    }
    std::size_t files = 0, stored = 0, plain = 0;
    for (const auto& entry : bundle->entries) {
        if (!is_code(entry.path)) continue;
        const std::string_view stream = std::string_view(bundle->blob).substr(entry.offset, entry.size);
        auto bytes = brotli_decompress(stream);
        if (!bytes) {
            std::fprintf(stderr, "%s: the stream does not decode\n", entry.path.c_str());
            return 1;
        }
        std::printf("%-48s %9zu bytes  %8zu Brotli\n", entry.path.c_str(), bytes->size(), stream.size());
        ++files;
        stored += stream.size();
        plain += bytes->size();
    }
    if (files == 0) {
        std::fprintf(stderr, "no /assets/*.js or /assets/*.css in %s\n", argv[1]);
        return 1;
    }
    const double stored_kb = static_cast<double>(stored) / 1024;
    std::printf(
        "page JavaScript and CSS, %zu files: %.1f KB Brotli (goal under %.0f KB without art: %s), "
        "%.1f KB uncompressed\n",
        files, stored_kb, kGoalKb, stored_kb < kGoalKb ? "met" : "missed", static_cast<double>(plain) / 1024);
    std::printf("ratio Brotli / uncompressed: %.3f\n", static_cast<double>(stored) / static_cast<double>(plain));
    return 0;
}
