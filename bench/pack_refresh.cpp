// The manifest refresh every pack install starts with, on a library pack of 4,800 plugin folders
// that each hold a real assembly (TALLOWBOX_BENCH_PLUGINS changes the count), unchanged since the
// import: the refresh with the names recorded at an earlier one, against the same refresh reading
// every assembly again (the record removed first) and against a walk that examines every file of
// the plugins folder, the least any refresh has to do to see that nothing changed.

#include <fts.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app_storage.h"
#include "support/timing.h"
#include "valheim/packs/pack_import.h"
#include "valheim/packs/pack_library.h"
#include "valheim/packs/pack_plugin_record.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kRounds = 7;

// What `find ROOT -type f` does with every entry's status: the files it examined, 0 on failure.
std::size_t examine_tree(const fs::path& root) {
    std::string top = root.string();
    char* roots[] = {top.data(), nullptr};
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!walk) return 0;
    std::size_t files = 0;
    while (FTSENT* entry = fts_read(walk)) {
        if (entry->fts_info == FTS_F) ++files;
    }
    fts_close(walk);
    return files;
}

}  // namespace

int main() {
    int plugins = 4800;
    if (const char* value = std::getenv("TALLOWBOX_BENCH_PLUGINS")) plugins = std::atoi(value);
    // The assemblies the build compiled for the tests, beside this program.
    const auto assembly = fs::canonical("/proc/self/exe").parent_path() / "tests/assemblies/TwoPlugins.dll";
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-refresh-" + std::to_string(::getpid()));
    auto storage = make_app_storage(root / "data");
    const auto source = root / "source";
    fs::create_directories(source / "BepInEx/core");
    std::ofstream(source / "BepInEx/core/BepInEx.Preloader.dll") << "preloader";
    for (int i = 0; i < plugins; ++i) {
        const auto folder = source / "BepInEx/plugins" / ("Author-Plugin" + std::to_string(i));
        fs::create_directories(folder);
        fs::copy_file(assembly, folder / "Plugin.dll");
    }
    const auto& packs = storage->valheim.packs_dir;
    if (!valheim::import_pack_folder(packs, source.string(), "Bench Pack")) {
        std::fprintf(stderr, "import failed\n");
        fs::remove_all(root);
        return 1;
    }
    // Only files that stood still for a few seconds are recorded.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const auto pack = packs / "bench-pack";
    const bool recorded = valheim::refresh_library_pack_manifest(packs, "bench-pack").ok() &&
                          fs::exists(pack / valheim::kPluginRecordFileName);
    const auto record = root / "record.json";
    fs::copy_file(pack / valheim::kPluginRecordFileName, record);

    auto [refresh, unrecorded, walk] = bench::alternating_rounds<3>(
        kRounds, [] {},
        {[&] { return valheim::refresh_library_pack_manifest(packs, "bench-pack").ok(); },
         [&] {
             fs::remove(pack / valheim::kPluginRecordFileName);
             auto refreshed = valheim::refresh_library_pack_manifest(packs, "bench-pack").ok();
             fs::copy_file(record, pack / valheim::kPluginRecordFileName, fs::copy_options::overwrite_existing);
             return refreshed;
         },
         [&] { return examine_tree(pack / "plugins") == static_cast<std::size_t>(plugins); }});
    fs::remove_all(root);
    if (!recorded || !refresh.ok() || !unrecorded.ok() || !walk.ok()) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf(
        "pack manifest refresh, %d plugins: median recorded %s, every assembly read %s, walk %s; "
        "ratio recorded/read %s, recorded/walk %s\n",
        plugins, bench::in_ms(refresh).c_str(), bench::in_ms(unrecorded).c_str(), bench::in_ms(walk).c_str(),
        bench::as_ratio(bench::ratios(refresh, unrecorded)).c_str(),
        bench::as_ratio(bench::ratios(refresh, walk)).c_str());
    return 0;
}
