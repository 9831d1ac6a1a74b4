// Installs a generated 300-plugin pack (about 700 MB; TALLOWBOX_BENCH_MB changes the size) into
// a new profile and compares the time with `cp -r` of the same pack folder in the same run.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/storage.h"
#include "support/timing.h"
#include "valheim/pack_import.h"
#include "valheim/pack_install.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kPlugins = 300;

void write_bytes(const fs::path& file, std::size_t size, char fill) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    std::string block(64 * 1024, fill);
    for (std::size_t left = size; left > 0;) {
        auto n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

void make_source(const fs::path& root, std::size_t total_bytes) {
    auto bepinex = root / "BepInEx";
    write_bytes(bepinex / "core/BepInEx.Preloader.dll", 200 * 1024, 'p');
    write_bytes(bepinex / "core/BepInEx.dll", 400 * 1024, 'c');
    std::size_t per_plugin = total_bytes / kPlugins;
    for (int i = 0; i < kPlugins; ++i) {
        auto name = "Author" + std::to_string(i % 17) + "-Plugin" + std::to_string(i);
        write_bytes(bepinex / "plugins" / name / (name + ".dll"), per_plugin * 9 / 10, 'd');
        write_bytes(bepinex / "plugins" / name / "assets.bundle", per_plugin / 10, 'a');
        write_bytes(bepinex / "config" / (name + ".cfg"), 2048, 'k');
    }
}

}  // namespace

int main() {
    std::size_t megabytes = 700;
    if (const char* value = std::getenv("TALLOWBOX_BENCH_MB")) megabytes = std::strtoull(value, nullptr, 10);
    auto root = fs::temp_directory_path() / ("tallowbox-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    auto storage = make_app_storage(root / "data");
    make_source(root / "source", megabytes * 1024 * 1024);
    auto imported = valheim::import_valheim_pack(*storage, (root / "source").string(), "Bench Pack");
    if (!imported) {
        std::fprintf(stderr, "import failed: %s\n", imported.error().message.c_str());
        fs::remove_all(root);
        return 1;
    }

    double baseline = bench::time_program({"cp", "-r", (storage->valheim_packs_dir / "bench-pack").string(),
                                           (root / "copy").string()});
    auto start = bench::Clock::now();
    auto installed = valheim::install_valheim_pack(*storage, "bench-pack", "bench-profile");
    double install = bench::seconds_since(start);
    fs::remove_all(root);
    if (!installed) {
        std::fprintf(stderr, "install failed: %s\n", installed.error().message.c_str());
        return 1;
    }
    std::printf("pack install: %d plugins, %zu MB\n", kPlugins, megabytes);
    std::printf("cp -r: %.3f s  install: %.3f s  ratio install/cp: %.2f\n", baseline, install, install / baseline);
    return 0;
}
