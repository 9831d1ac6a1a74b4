// Inspecting a Valheim installation with 300 plugin folders and 300 configuration files, then
// with 4 and 16 times as many, against `find` walking the same tree in the same run (medians of
// alternating rounds). Prints each ratio; lower is better, and equal ratios mean the inspection
// grows as the tree does.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "discovery/valheim_inspection.h"
#include "support/timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPluginFolders = 300;
constexpr int kConfigFiles = 300;
constexpr int kScales[] = {1, 4, 16};

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void build_install(const fs::path& root, int scale) {
    for (auto name : {"valheim.exe", "UnityPlayer.dll", "UnityCrashHandler64.exe"}) write(root / name, "MZ");
    write(root / "steam_appid.txt", "892970\n");
    fs::create_directories(root / "valheim_Data" / "Managed");
    fs::create_directories(root / "MonoBleedingEdge");
    write(root / "doorstop_config.ini", "[General]\nenabled=false\n");
    write(root / "winhttp.dll", "MZ");
    write(root / "BepInEx" / "core" / "BepInEx.Preloader.dll", "MZ");
    for (int i = 0; i < kPluginFolders * scale; ++i) {
        fs::path folder = root / "BepInEx" / "plugins" / ("Author-Plugin" + std::to_string(i));
        write(folder / ("Plugin" + std::to_string(i) + ".dll"), "MZ");
        write(folder / "manifest.json", "{}");
        write(folder / "README.md", "about\n");
        if (i % 5 == 0) write(folder / "assets" / "icons" / "icon.png", "png");
    }
    for (int i = 0; i < kConfigFiles * scale; ++i) {
        write(root / "BepInEx" / "config" / ("com.author.plugin" + std::to_string(i) + ".cfg"), "[General]\nx = 1\n");
    }
}

}  // namespace

int main() {
    for (int scale : kScales) {
        fs::path base = fs::temp_directory_path() /
                        ("tallowbox-bench-valheim-" + std::to_string(::getpid()) + "-" + std::to_string(scale));
        fs::path root = base / "Valheim";
        build_install(root, scale);
        std::size_t mods = 0;
        std::size_t configs = 0;
        auto [inspect, find] = bench::alternating_medians(
            std::max(5, 21 / scale), [] {},
            [&] {
                auto inspection = tallowbox::inspect_valheim_folder(root, tallowbox::InstallationSource::kManual,
                                                                    "bench", base / "profiles");
                if (!inspection) return false;
                mods = inspection->mods.size();
                configs = inspection->plugin_configs.size();
                return true;
            },
            [&] { return bench::run_program({"find", root.string()}); });
        fs::remove_all(base);
        if (inspect < 0 || find < 0) {
            std::fprintf(stderr, "a step failed at scale %d\n", scale);
            return 1;
        }
        std::printf("valheim inspection: %zu plugins, %zu configs, median %.2f ms per inspection, find %.2f ms, "
                    "ratio %.2f\n",
                    mods, configs, inspect * 1000, find * 1000, inspect / find);
    }
    return 0;
}
