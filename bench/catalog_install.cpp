// Installs an extracted one-plugin catalog package (a plugin folder and its configuration file) into
// a profile of 1,200 plugins, each with its configuration, against the same install into an empty
// profile in the same run: an install changes only what it brings, so the profile's size should
// hardly show. The ratio quoted is the large profile's time over the empty one's, round by round,
// on the wall clock and then in processor time (the install's own work, which another program's
// writes to the same drive, waited for by the install's wait for the disk, do not lengthen). Before
// each step the plugin installed last goes and everything reaches the disk, so every step installs
// it anew; the rounds alternate which profile goes first.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "app/app_storage.h"
#include "core/files/later_removal.h"
#include "support/timing.h"
#include "valheim/catalog/catalog_layout.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kProfilePlugins = 1200;
constexpr int kRounds = 21;

void write_bytes(const fs::path& file, std::size_t size, char fill) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << std::string(size, fill);
}

// A profile's plugins as players have them: a DLL and a bundle per plugin, and its configuration.
void make_profile(const fs::path& workspace, int plugins) {
    fs::create_directories(workspace / "BepInEx/plugins");
    fs::create_directories(workspace / "BepInEx/config");
    for (int i = 0; i < plugins; ++i) {
        const auto name = "Author" + std::to_string(i % 17) + "-Plugin" + std::to_string(i);
        write_bytes(workspace / "BepInEx/plugins" / name / (name + ".dll"), 48 * 1024, 'd');
        write_bytes(workspace / "BepInEx/plugins" / name / "assets.bundle", 16 * 1024, 'a');
        write_bytes(workspace / "BepInEx/config" / (name + ".cfg"), 2048, 'k');
    }
}

}  // namespace

int main() {
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-catalog-" + std::to_string(::getpid()));
    fs::create_directories(root);
    auto storage = make_app_storage(root / "data");
    const auto package = root / "extracted";
    write_bytes(package / "BepInEx/plugins/NewMod/NewMod.dll", 256 * 1024, 'n');
    write_bytes(package / "BepInEx/plugins/NewMod/assets.bundle", 64 * 1024, 'b');
    write_bytes(package / "BepInEx/config/NewMod.cfg", 2048, 'c');
    const auto large = storage->valheim.profiles_dir / "large";
    const auto empty = storage->valheim.profiles_dir / "empty";
    make_profile(large, kProfilePlugins);
    make_profile(empty, 0);
    auto install_into = [&](const fs::path& workspace) {
        return [&, workspace] { return valheim::install_extracted_package(package, workspace).ok(); };
    };
    auto clear = [&] {
        wait_for_later_removals();
        for (const auto& workspace : {large, empty}) {
            fs::remove_all(workspace / "BepInEx/plugins/NewMod");
            fs::remove(workspace / "BepInEx/config/NewMod.cfg");
        }
        ::sync();
    };
    bool failed = false;
    for (const auto& [timer, what] :
         {std::pair{bench::Timer::kWall, "wall clock"}, std::pair{bench::Timer::kProcessCpu, "processor time"}}) {
        auto [into_large, into_empty] = bench::alternating_rounds<2>(kRounds, clear,
                                                                     {install_into(large), install_into(empty)}, timer);
        if (!into_large.ok() || !into_empty.ok()) {
            failed = true;
            break;
        }
        std::printf(
            "catalog install, %s: one plugin into a profile of %d plugins %s, into an empty profile %s, ratio "
            "large/empty %s (goal <= 1.5)\n",
            what, kProfilePlugins, bench::in_ms(into_large).c_str(), bench::in_ms(into_empty).c_str(),
            bench::as_ratio(bench::ratios(into_large, into_empty)).c_str());
    }
    wait_for_later_removals();
    fs::remove_all(root);
    if (failed) std::fprintf(stderr, "an install failed\n");
    return failed ? 1 : 0;
}
