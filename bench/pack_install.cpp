// Installs a generated 300-plugin pack of about 700 MB (TALLOWBOX_BENCH_MB changes the size) into
// a new profile, against `cp -r` of the same pack folder followed by a sync of the copy (`sync -f`,
// one wait for the drive), the same durability as the install's: its answer comes once the new
// workspace is on the disk. Then the same pack again over the profile that holds it, against the
// same baseline (the install's old workspace goes after its answer, so that removal waits outside
// the timing, as the baseline's old copy goes before each round). The plain `cp -r` is timed beside
// them for reference. Each step starts after a sync and after any removal under way has ended, so
// neither pays for what the other left; the rounds alternate which step goes first, and the medians
// are quoted with the lowest and highest round. Then the same pack per plugin at 1/16 of the size, 4
// and 16 times over (300, 1,200 and 4,800 plugins, each with a configuration file), to show how both
// grow. Last, a pack whose cost is its configuration: 4,800 small plugins and 4,800 configuration
// files of 1 to 16 KiB, where the merge's reads and writes per file are most of the install
// (TALLOWBOX_BENCH_CASE=configs runs that case alone).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>

#include "app/app_storage.h"
#include "core/files/later_removal.h"
#include "support/timing.h"
#include "valheim/packs/pack_import.h"
#include "valheim/packs/pack_install.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kPlugins = 300;
constexpr int kRounds = 5;
constexpr int kGrowthScales[] = {1, 4, 16};
constexpr int kConfigPlugins = 4800;
constexpr std::size_t kConfigPackMegabytes = 48;

// A configuration file's size: 2 KiB each in the growth series, from 1 to 16 KiB in the
// configuration case, as players' files vary.
std::size_t same_config_size(int) { return 2048; }
std::size_t varied_config_size(int plugin) { return 1024 * (1 + static_cast<std::size_t>(plugin * 7 % 16)); }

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

void make_source(const fs::path& root, int plugins, std::size_t total_bytes, std::size_t (*config_size)(int)) {
    auto bepinex = root / "BepInEx";
    write_bytes(bepinex / "core/BepInEx.Preloader.dll", 200 * 1024, 'p');
    write_bytes(bepinex / "core/BepInEx.dll", 400 * 1024, 'c');
    std::size_t per_plugin = total_bytes / static_cast<std::size_t>(plugins);
    for (int i = 0; i < plugins; ++i) {
        auto name = "Author" + std::to_string(i % 17) + "-Plugin" + std::to_string(i);
        write_bytes(bepinex / "plugins" / name / (name + ".dll"), per_plugin * 9 / 10, 'd');
        write_bytes(bepinex / "plugins" / name / "assets.bundle", per_plugin / 10, 'a');
        write_bytes(bepinex / "config" / (name + ".cfg"), config_size(i), 'k');
    }
}

// Prints one line; false when a step failed.
bool measure(int plugins, std::size_t megabytes, std::size_t (*config_size)(int) = same_config_size) {
    auto root = fs::temp_directory_path() /
                ("tallowbox-bench-" + std::to_string(::getpid()) + "-" + std::to_string(plugins));
    fs::create_directories(root);
    auto storage = make_app_storage(root / "data");
    make_source(root / "source", plugins, megabytes * 1024 * 1024, config_size);
    auto imported = valheim::import_pack_folder(storage->valheim.packs_dir, (root / "source").string(), "Bench Pack");
    fs::remove_all(root / "source");
    if (!imported) {
        std::fprintf(stderr, "import failed: %s\n", imported.error().message.c_str());
        fs::remove_all(root);
        return false;
    }
    const auto pack = storage->valheim.packs_dir / "bench-pack";
    const auto copy = root / "copy";
    const auto profile = storage->valheim.profiles_dir / "bench-profile";
    auto install = [&] {
        const auto& valheim = storage->valheim;
        return valheim::install_pack_into_profile(valheim.packs_dir, valheim.profiles_dir, "bench-pack",
                                                  "bench-profile", OldFolder::kRemoveLater)
            .ok();
    };
    // The baseline: the copy, then one wait for its drive.
    auto copied_and_synced = [&] {
        return bench::run_program({"cp", "-r", pack.string(), copy.string()}) &&
               bench::run_program({"sync", "-f", copy.string()});
    };
    auto copied = [&] { return bench::run_program({"cp", "-r", pack.string(), copy.string()}); };
    auto clear = [&] {
        // Out of the timing: what the last steps wrote goes, and reaches the disk.
        wait_for_later_removals();
        fs::remove_all(copy);
        fs::remove_all(profile);
        ::sync();
    };
    auto [fresh, cp_sync, cp] = bench::alternating_rounds<3>(kRounds, clear, {install, copied_and_synced, copied});
    auto [again, again_cp_sync, again_cp] = bench::alternating_rounds<3>(kRounds,
                                                                         [&] {
                                                                             wait_for_later_removals();
                                                                             fs::remove_all(copy);
                                                                             if (!fs::exists(profile)) install();
                                                                             ::sync();
                                                                         },
                                                                         {install, copied_and_synced, copied});
    wait_for_later_removals();
    fs::remove_all(root);
    if (!fresh.ok() || !cp_sync.ok() || !cp.ok() || !again.ok() || !again_cp_sync.ok() || !again_cp.ok()) {
        std::fprintf(stderr, "a step failed at %d plugins\n", plugins);
        return false;
    }
    const char* shape = config_size == same_config_size ? "" : " and .cfg files of 1-16 KiB";
    for (const auto& [when, install_time, baseline, plain] :
         {std::tuple{"new profile", &fresh, &cp_sync, &cp},
          std::tuple{"again over it", &again, &again_cp_sync, &again_cp}}) {
        std::printf(
            "pack install: %d plugins%s, %zu MB, %s: median cp -r + sync %s, install %s, ratio install/(cp + sync) "
            "%s; cp -r alone %s, ratio install/cp %s\n",
            plugins, shape, megabytes, when, bench::in_ms(*baseline).c_str(), bench::in_ms(*install_time).c_str(),
            bench::as_ratio(bench::ratios(*install_time, *baseline)).c_str(), bench::in_ms(*plain).c_str(),
            bench::as_ratio(bench::ratios(*install_time, *plain)).c_str());
    }
    return true;
}

}  // namespace

int main() {
    const char* only = std::getenv("TALLOWBOX_BENCH_CASE");
    if (only && std::string_view(only) == "configs")
        return measure(kConfigPlugins, kConfigPackMegabytes, varied_config_size) ? 0 : 1;
    std::size_t megabytes = 700;
    if (const char* value = std::getenv("TALLOWBOX_BENCH_MB")) megabytes = std::strtoull(value, nullptr, 10);
    if (!measure(kPlugins, megabytes)) return 1;
    for (int scale : kGrowthScales) {
        if (!measure(kPlugins * scale, megabytes * static_cast<std::size_t>(scale) / 16)) return 1;
    }
    return measure(kConfigPlugins, kConfigPackMegabytes, varied_config_size) ? 0 : 1;
}
