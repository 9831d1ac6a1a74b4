// Installs a generated Kenshi mod folder of about 300 MB in about 3,000 files (a few large textures
// and meshes, many small files in nested folders) into a game's mods folder, against `cp -r` of the
// same folder followed by a sync of the copy (`sync -f`, one wait for the drive): the same
// durability as the install's, whose answer comes once the new mod is on the disk. The plain
// `cp -r` is timed beside them for reference. Each step starts after a sync, with no mod of that
// name in place; the rounds alternate which step goes first, and the medians are quoted with the
// lowest and highest round (TALLOWBOX_BENCH_MB changes the size).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kenshi/mods/mod_folder_install.h"
#include "support/timing.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kRounds = 5;
constexpr int kLargeFiles = 40;
constexpr int kSmallFiles = 3000;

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

// Two thirds of the bytes in the large files, a third in the small ones.
void make_mod(const fs::path& mod, std::size_t total_bytes) {
    write_bytes(mod / "Big.mod", 2 << 20, 'm');
    for (int i = 0; i < kLargeFiles; ++i) {
        write_bytes(mod / "data/textures" / ("large" + std::to_string(i) + ".dds"), total_bytes * 2 / 3 / kLargeFiles,
                    't');
    }
    for (int i = 0; i < kSmallFiles; ++i) {
        const auto folder = mod / "data" / ("set" + std::to_string(i % 30)) / ("part" + std::to_string(i % 7));
        write_bytes(folder / ("piece" + std::to_string(i) + ".mesh"), total_bytes / 3 / kSmallFiles, 'p');
    }
}

void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

int main() {
    std::size_t megabytes = 300;
    if (const char* value = std::getenv("TALLOWBOX_BENCH_MB")) megabytes = std::strtoull(value, nullptr, 10);
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-kenshi-mod-" + std::to_string(::getpid()));
    const auto game = root / "game";
    const auto source = root / "download" / "Big";
    const auto copy = root / "copy";
    write_text(game / "kenshi_x64.exe", "MZ");
    write_text(game / "data/mods.cfg", "");
    fs::create_directories(game / "mods");
    make_mod(source, megabytes << 20);
    auto install = [&] {
        auto installed = kenshi::install_kenshi_mod_folder(root / "profiles", root / "backups", "p1", game, source);
        if (!installed) std::fprintf(stderr, "install failed: %s\n", installed.error().message.c_str());
        return installed.ok();
    };
    auto copied_and_synced = [&] {
        return bench::run_program({"cp", "-r", source.string(), copy.string()}) &&
               bench::run_program({"sync", "-f", copy.string()});
    };
    auto copied = [&] { return bench::run_program({"cp", "-r", source.string(), copy.string()}); };
    auto [installed, cp_sync, cp] = bench::alternating_rounds<3>(kRounds,
                                                                 [&] {
                                                                     // Out of the timing: the last step's copy goes,
                                                                     // and every write reaches the disk.
                                                                     fs::remove_all(game / "mods" / "Big");
                                                                     fs::remove_all(root / "profiles");
                                                                     fs::remove_all(copy);
                                                                     ::sync();
                                                                 },
                                                                 {install, copied_and_synced, copied});
    fs::remove_all(root);
    if (!installed.ok() || !cp_sync.ok() || !cp.ok()) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf(
        "kenshi mod install: %d files, %zu MB: median cp -r + sync %s, install %s, ratio install/(cp + sync) %s; "
        "cp -r alone %s, ratio install/cp %s\n",
        kLargeFiles + kSmallFiles + 1, megabytes, bench::in_ms(cp_sync).c_str(), bench::in_ms(installed).c_str(),
        bench::as_ratio(bench::ratios(installed, cp_sync)).c_str(), bench::in_ms(cp).c_str(),
        bench::as_ratio(bench::ratios(installed, cp)).c_str());
    return 0;
}
