// Small installs beside another program's pending writes on the same drive: a 10-file Kenshi mod
// install into a game's mods folder, and a one-plugin Valheim catalog install past its download
// (the package extracted into its private folder beside the profiles, then installed into a
// profile that holds the BepInEx runtime), each timed alone and beside a writer (`dd`, started by
// this program) that has just left 1 GiB in a new file of the same folder unsynced, as a game
// download beside the program does. Each install waits until what it brought is on the disk; the
// ratio beside/alone, round by round, shows how much of the writer's data that wait writes too.
// Each step starts after a sync, the writer's file gone; the rounds alternate which goes first,
// and the medians are quoted with the lowest and highest round, then those of the rounds whose
// writer's bytes the system had not begun to write back (a machine with much else pending writes
// them at once, and a sync by any other program too) (TALLOWBOX_BENCH_PENDING_MB changes the
// writer's size).

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kenshi/mods/mod_folder_install.h"
#include "runtime/archive/zip_extract.h"
#include "support/timing.h"
#include "valheim/catalog/catalog_layout.h"
#include "valheim/catalog/catalog_zip_texts.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kRounds = 7;
constexpr std::size_t kAlone = 0;

void write_bytes(const fs::path& file, std::size_t size, char fill) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << std::string(size, fill);
}

// A small mod as players make them: its module, a few textures and meshes, its picture.
void make_kenshi_mod(const fs::path& mod) {
    write_bytes(mod / "Small.mod", 180 * 1024, 'm');
    write_bytes(mod / "_preview.png", 90 * 1024, 'i');
    for (int i = 0; i < 4; ++i) write_bytes(mod / "textures" / ("t" + std::to_string(i) + ".dds"), 512 * 1024, 't');
    for (int i = 0; i < 4; ++i) write_bytes(mod / "meshes" / ("m" + std::to_string(i) + ".mesh"), 64 * 1024, 'p');
}

// A catalog package of one plugin with its configuration, as the catalog serves them.
bool make_catalog_package(const fs::path& file) {
    static const std::string dll(300 * 1024, 'd');
    static const std::string cfg(2 * 1024, 'k');
    static const std::string manifest = R"({"name":"Small","version_number":"1.0.0"})";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    const std::pair<const char*, const std::string*> entries[] = {
        {"plugins/Small/Small.dll", &dll}, {"config/small.cfg", &cfg}, {"manifest.json", &manifest}};
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
        if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) return false;
    }
    return zip_close(archive) == 0;
}

// The system's pending writes, in MiB: how much of the writer's bytes the system had not yet
// begun to write back when a step began (a sync by any other program writes them all).
double pending_now_mb() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    double kilobytes = 0;
    while (meminfo >> key >> kilobytes) {
        if (key == "Dirty:") return kilobytes / 1024;
        meminfo.ignore(64, '\n');
    }
    return 0;
}

// A profile's workspace with the runtime in it and no plugin yet.
void make_profile(const fs::path& workspace) {
    for (const char* part : {"BepInEx.dll", "BepInEx.Preloader.dll", "0Harmony.dll", "Mono.Cecil.dll"}) {
        write_bytes(workspace / "BepInEx/core" / part, 200 * 1024, 'c');
    }
    fs::create_directories(workspace / "BepInEx/plugins");
    fs::create_directories(workspace / "BepInEx/config");
}

// Times `install` alone and beside the writer's pending bytes; prints one line. `clear` removes
// what the last install brought, untimed.
bool measure(const char* what, const fs::path& root, std::size_t pending_mb, const std::function<void()>& clear,
             const std::function<bool()>& install) {
    const auto pending = root / "pending";
    // The system's pending MiB as each beside step began, the uncounted first round's first.
    std::vector<double> pending_at_start;
    auto [alone, beside] = bench::alternating_rounds<2>(
        kRounds,
        [&](std::size_t step) {
            clear();
            fs::remove(pending);
            ::sync();
            if (step == kAlone) return;
            // Another process's writes, left to the system to write back whenever it will.
            if (!bench::run_program({"dd", "if=/dev/zero", "of=" + pending.string(), "bs=1M",
                                     "count=" + std::to_string(pending_mb), "status=none"})) {
                std::fprintf(stderr, "the writer failed\n");
            }
            pending_at_start.push_back(pending_now_mb());
        },
        {install, install});
    clear();
    fs::remove(pending);
    if (!alone.ok() || !beside.ok()) {
        std::fprintf(stderr, "%s: a step failed\n", what);
        return false;
    }
    // The rounds that began with nearly all of the writer's bytes pending, apart: in the others the
    // system was writing them back already, and every wait for the disk queues behind that.
    const auto ratios = bench::ratios(beside, alone);
    bench::Samples held;
    for (std::size_t round = 0; round < ratios.seconds.size(); ++round) {
        if (pending_at_start[round + 1] >= 0.9 * static_cast<double>(pending_mb)) {
            held.seconds.push_back(ratios.seconds[round]);
        }
    }
    std::printf(
        "%s: median alone %s, beside %zu MiB written %s, ratio beside/alone %s; in the %zu of %zu rounds that "
        "began with 90%% of it still pending: %s\n",
        what, bench::in_ms(alone).c_str(), pending_mb, bench::in_ms(beside).c_str(), bench::as_ratio(ratios).c_str(),
        held.seconds.size(), ratios.seconds.size(), held.ok() ? bench::as_ratio(held).c_str() : "none");
    return true;
}

}  // namespace

int main() {
    std::size_t pending_mb = 1024;
    if (const char* value = std::getenv("TALLOWBOX_BENCH_PENDING_MB")) pending_mb = std::strtoull(value, nullptr, 10);
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-beside-writes-" + std::to_string(::getpid()));

    const auto game = root / "game";
    const auto mod_source = root / "download" / "Small";
    write_bytes(game / "kenshi_x64.exe", 2, 'M');
    write_bytes(game / "data/mods.cfg", 0, ' ');
    fs::create_directories(game / "mods");
    make_kenshi_mod(mod_source);
    const bool kenshi = measure(
        "kenshi mod install, 10 files", root, pending_mb,
        [&] {
            fs::remove_all(game / "mods" / "Small");
            fs::remove_all(root / "profiles");
        },
        [&] {
            auto installed = kenshi::install_kenshi_mod_folder(root / "profiles", root / "backups", "p1", game,
                                                               mod_source);
            if (!installed) std::fprintf(stderr, "install failed: %s\n", installed.error().message.c_str());
            return installed.ok();
        });

    const auto package = root / "package.zip";
    const auto profiles = root / "valheim-profiles";
    const auto workspace = profiles / "p1";
    const auto extracted = profiles / "extracted";
    const bool catalog = make_catalog_package(package) &&
                         measure(
                             "valheim catalog install, one plugin", root, pending_mb,
                             [&] {
                                 fs::remove_all(profiles);
                                 make_profile(workspace);
                             },
                             [&] {
                                 auto unpacked = runtime::extract_zip(package, extracted, valheim::kCatalogZipTexts);
                                 auto installed = unpacked ? valheim::install_extracted_package(extracted, workspace)
                                                           : Result<valheim::PackageInstallOutcome>(
                                                                 std::move(unpacked).error());
                                 if (!installed)
                                     std::fprintf(stderr, "install failed: %s\n", installed.error().message.c_str());
                                 fs::remove_all(extracted);
                                 return installed.ok();
                             });
    fs::remove_all(root);
    return kenshi && catalog ? 0 : 1;
}
