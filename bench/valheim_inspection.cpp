// The inspect_valheim_installation command, request line in and answer line out, on an
// installation with 300 plugin folders and 300 configuration files, then with 4 and 16 times as
// many, against listing the same tree as `find` does, both in this process. The rounds alternate
// the order; each line gives the medians with the lowest and highest round, and the ratio round by
// round. Lower is better, and equal ratios mean the inspection grows as the tree does.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "json/writer.h"
#include "support/command_line.h"
#include "support/find_walk.h"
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
    const fs::path work = fs::temp_directory_path() / ("tallowbox-bench-valheim-" + std::to_string(::getpid()));
    bench::CommandLine commands(work / "data");
    for (int scale : kScales) {
        const fs::path root = work / ("Valheim-" + std::to_string(scale));
        build_install(root, scale);
        std::string request = R"({"id":1,"cmd":"inspect_valheim_installation","args":{"path":)";
        tallowbox::json::append_quoted(request, root.string());
        request += "}}";
        std::size_t answer_bytes = 0;
        auto [inspect, find] = bench::alternating_rounds<2>(
            std::max(5, 21 / scale), [] {},
            {[&] { return (answer_bytes = commands.answer(request)) > 0; },
             [&] { return bench::find_listing(root) > 0; }});
        fs::remove_all(root);
        if (!inspect.ok() || !find.ok()) {
            std::fprintf(stderr, "a step failed at scale %d\n", scale);
            fs::remove_all(work);
            return 1;
        }
        std::printf(
            "valheim inspection %2dx: %d plugin folders, %d configs, answer %zu bytes: median %s; find's "
            "listing %s; ratio %s\n",
            scale, kPluginFolders * scale, kConfigFiles * scale, answer_bytes, bench::in_ms(inspect).c_str(),
            bench::in_ms(find).c_str(), bench::as_ratio(bench::ratios(inspect, find)).c_str());
    }
    fs::remove_all(work);
    return 0;
}
