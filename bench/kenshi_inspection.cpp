// Inspecting a Kenshi installation with 500 mods and a 500-entry load order, then with 4 and 16
// times as many, against `find` walking the same tree in the same run (medians of alternating
// rounds). Prints each ratio; lower is better, and equal ratios mean the inspection grows as the
// tree does.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "discovery/kenshi_inspection.h"
#include "support/timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMods = 500;
constexpr int kScales[] = {1, 4, 16};

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void build_install(const fs::path& root, int mods) {
    write(root / "kenshi_x64.exe", "MZ");
    write(root / "currentVersion.txt", "1.0.64\n");
    write(root / "Plugins_x64.cfg", "Plugin=RE_Kenshi\n");
    std::string load_order;
    for (int i = 0; i < mods; ++i) {
        std::string name = "Mod " + std::to_string(i);
        fs::path folder = root / "mods" / name;
        write(folder / (name + ".mod"), std::string(256, 'm'));
        write(folder / "readme.txt", "about this mod\n");
        if (i % 10 == 0) write(folder / "RE_Kenshi.json", R"({"Plugins":["plugin.dll"]})");
        if (i % 10 == 0) write(folder / "plugin.dll", "MZ");
        load_order += (i % 7 == 0 ? "Missing " : "") + name + ".mod\n";
    }
    write(root / "data" / "mods.cfg", load_order);
}

}  // namespace

int main() {
    for (int scale : kScales) {
        const int mods = kMods * scale;
        fs::path root = fs::temp_directory_path() /
                        ("tallowbox-bench-kenshi-" + std::to_string(::getpid()) + "-" + std::to_string(scale));
        build_install(root, mods);
        std::size_t found = 0;
        auto [inspect, find] = bench::alternating_medians(
            std::max(5, 21 / scale), [] {},
            [&] {
                auto inspection =
                    tallowbox::inspect_kenshi_folder(root, tallowbox::InstallationSource::kManual, "bench");
                if (inspection) found = inspection->mods.size();
                return inspection.ok();
            },
            [&] { return bench::run_program({"find", root.string()}); });
        fs::remove_all(root);
        if (inspect < 0 || find < 0) {
            std::fprintf(stderr, "a step failed at %d mods\n", mods);
            return 1;
        }
        std::printf("kenshi inspection: %zu mods, median %.2f ms per inspection, find %.2f ms, ratio %.2f\n", found,
                    inspect * 1000, find * 1000, inspect / find);
    }
    return 0;
}
