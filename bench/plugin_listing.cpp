// The list_valheim_profile_plugins command, request line in and answer line out, on a profile of
// 1,200 plugin folders (each a real plugin assembly compiled by mcs and a manifest.json) and eight
// 8 MB libraries, against a plain read of the same files: walking the same tree and reading every
// file whole, in this process. Both are system calls on cached files and a little computing, so
// the rounds time the process's processor time: on a machine busy with other work the wall clock
// mostly measured the waits for a processor. The rounds alternate the order; the line gives the
// medians with the lowest and highest round, and the ratio round by round. Lower is better.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/files/file_handle.h"
#include "support/command_line.h"
#include "support/timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPluginFolders = 1200;
constexpr int kPluginKinds = 4;  // assemblies of a few sizes, each copied under many names
constexpr int kLibraries = 8;
constexpr int kRounds = 31;
constexpr const char* kProfile = "bench-profile";

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

bool compile(const fs::path& source, const fs::path& out, const std::vector<std::string>& references) {
    std::vector<std::string> args{"mcs", "-nologo", "-target:library", "-deterministic", "-out:" + out.string()};
    for (const auto& reference : references) args.push_back("-r:" + reference);
    args.push_back(source.string());
    return bench::run_program(args);
}

// BepInEx's attribute and base class, as the plugins reference them.
const char* const kBepInEx = R"(using System;
namespace BepInEx {
    [AttributeUsage(AttributeTargets.Class)]
    public class BepInPlugin : Attribute { public BepInPlugin(string guid, string name, string version) { } }
    public class BaseUnityPlugin { }
}
)";

// A plugin with `methods` methods of some code, as small plugins have dozens and large ones hundreds.
std::string plugin_source(int kind, int methods) {
    const auto k = std::to_string(kind);
    std::string text = "using System.Collections.Generic;\nusing BepInEx;\nnamespace Bench.Plugin" + k +
                       " {\n[BepInPlugin(\"com.bench.plugin" + k + "\", \"Bench Plugin " + k + "\", \"1." + k +
                       ".0\")]\npublic class Plugin : BaseUnityPlugin {\n    private int state;\n";
    for (int i = 0; i < methods; ++i) {
        const auto n = std::to_string(i);
        text += "    public int Step" + n + "(int a, List<int> items) { int s = a * " + std::to_string(i % 9 + 2) +
                "; foreach (var x in items) { s += x % 7; if (s > 500) s -= a; } state += s; return s ^ state; }\n";
    }
    return text + "}\n}\n";
}

// A library of `types` classes of fourteen methods each: about 2.5 KB a class.
std::string library_source(int types) {
    std::string text = "using System.Collections.Generic;\nnamespace Bench.Library {\n";
    for (int i = 0; i < types; ++i) {
        const auto n = std::to_string(i);
        text += "public class Part" + n + " {\n    public int State; public string Label;\n";
        for (int j = 0; j < 14; ++j) {
            text += "    public int Work" + std::to_string(j) + "(int a, int b, List<int> items) { int s = a * " +
                    std::to_string(j + 3) + " + b; foreach (var x in items) { s += x % " + std::to_string(i % 7 + 2) +
                    "; if (s > 1000) s -= b; } State += s; Label = \"part" + n + "\"; return s ^ State; }\n";
        }
        text += "}\n";
    }
    return text + "}\n";
}

// The profile's plugins folder; false when mcs failed.
bool build_plugins(const fs::path& work, const fs::path& plugins) {
    const fs::path sources = work / "sources";
    fs::create_directories(sources);
    write(sources / "BepInEx.cs", kBepInEx);
    const auto bepinex = sources / "BepInEx.dll";
    if (!compile(sources / "BepInEx.cs", bepinex, {})) return false;
    constexpr int kMethods[kPluginKinds] = {10, 40, 120, 300};
    for (int kind = 0; kind < kPluginKinds; ++kind) {
        const auto source = sources / ("Plugin" + std::to_string(kind) + ".cs");
        write(source, plugin_source(kind, kMethods[kind]));
        if (!compile(source, sources / ("Plugin" + std::to_string(kind) + ".dll"), {bepinex.string()})) return false;
    }
    write(sources / "Library.cs", library_source(3200));
    if (!compile(sources / "Library.cs", sources / "Library.dll", {})) return false;
    for (int i = 0; i < kPluginFolders; ++i) {
        const auto name = "BenchPlugin" + std::to_string(i);
        const auto folder = plugins / ("Author" + std::to_string(i % 37) + "-" + name);
        fs::create_directories(folder);
        fs::copy_file(sources / ("Plugin" + std::to_string(i % kPluginKinds) + ".dll"), folder / (name + ".dll"));
        write(folder / "manifest.json", R"({"name":")" + name + R"(","version_number":"1.0.0"})");
    }
    for (int i = 0; i < kLibraries; ++i) {
        const auto folder = plugins / ("Author-BenchLibrary" + std::to_string(i));
        fs::create_directories(folder);
        fs::copy_file(sources / "Library.dll", folder / ("BenchLibrary" + std::to_string(i) + ".dll"));
    }
    fs::remove_all(sources);
    return true;
}

// Reads every file below `root` whole, as `cat` would; the bytes read, 0 when a read failed.
std::uint64_t read_every_file(const fs::path& root) {
    std::vector<char> buffer(128 * 1024);
    std::uint64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        auto file = tallowbox::open_for_reading(it->path());
        if (!file) return 0;
        for (;;) {
            auto n = file->read_some(buffer);
            if (!n) return 0;
            if (*n == 0) break;
            total += *n;
        }
    }
    return error ? 0 : total;
}

}  // namespace

int main() {
    const fs::path work = fs::temp_directory_path() / ("tallowbox-bench-plugins-" + std::to_string(::getpid()));
    bench::CommandLine commands(work / "data");
    const fs::path plugins = commands.storage().valheim.profiles_dir / kProfile / "BepInEx" / "plugins";
    if (!build_plugins(work, plugins)) {
        std::fprintf(stderr, "mcs could not compile the assemblies\n");
        fs::remove_all(work);
        return 1;
    }
    const std::string request = std::string(R"({"id":1,"cmd":"list_valheim_profile_plugins","args":{"profileId":")") +
                                kProfile + "\"}}";
    std::size_t answer_bytes = 0;
    std::uint64_t file_bytes = 0;
    auto [listing, plain] = bench::alternating_rounds<2>(
        kRounds, [] {},
        {[&] { return (answer_bytes = commands.answer(request)) > 0; },
         [&] { return (file_bytes = read_every_file(plugins)) > 0; }},
        bench::Timer::kProcessCpu);
    fs::remove_all(work);
    if (!listing.ok() || !plain.ok()) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf(
        "plugin listing: %d plugin folders and %d 8 MB libraries, %.1f MB in files, answer %zu bytes: processor "
        "time median %s; a plain read of the files %s; ratio %s\n",
        kPluginFolders, kLibraries, static_cast<double>(file_bytes) / 1e6, answer_bytes, bench::in_ms(listing).c_str(),
        bench::in_ms(plain).c_str(), bench::as_ratio(bench::ratios(listing, plain)).c_str());
    return 0;
}
