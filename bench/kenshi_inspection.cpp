// The inspect_kenshi_installation command, request line in and answer line out, on an
// installation with 500 mods and a 500-entry load order, then with 4 and 16 times as many, against
// listing the same tree as `find` does, both in this process. The rounds alternate the order; each
// line gives the medians with the lowest and highest round, and the ratio round by round. Lower is
// better, and equal ratios mean the inspection grows as the tree does.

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
    const fs::path work = fs::temp_directory_path() / ("tallowbox-bench-kenshi-" + std::to_string(::getpid()));
    bench::CommandLine commands(work / "data");
    for (int scale : kScales) {
        const int mods = kMods * scale;
        const fs::path root = work / ("Kenshi-" + std::to_string(scale));
        build_install(root, mods);
        std::string request = R"({"id":1,"cmd":"inspect_kenshi_installation","args":{"path":)";
        tallowbox::json::append_quoted(request, root.string());
        request += "}}";
        std::size_t answer_bytes = 0;
        auto [inspect, find] = bench::alternating_rounds<2>(
            std::max(5, 21 / scale), [] {},
            {[&] { return (answer_bytes = commands.answer(request)) > 0; },
             [&] { return bench::find_listing(root) > 0; }});
        fs::remove_all(root);
        if (!inspect.ok() || !find.ok()) {
            std::fprintf(stderr, "a step failed at %d mods\n", mods);
            fs::remove_all(work);
            return 1;
        }
        std::printf("kenshi inspection %2dx: %d mods, answer %zu bytes: median %s; find's listing %s; ratio %s\n",
                    scale, mods, answer_bytes, bench::in_ms(inspect).c_str(), bench::in_ms(find).c_str(),
                    bench::as_ratio(bench::ratios(inspect, find)).c_str());
    }
    fs::remove_all(work);
    return 0;
}
