#pragma once
// Source folders that look like a BepInEx installation, for pack import and install tests.

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "valheim/packs/pack_manifest.h"

namespace tallowbox::valheim::testing_packs {

// A configuration file in sub-folders, where some mods keep theirs.
inline constexpr const char* kNestedConfig = "MonsterLabZ/BlackSpider/rrrmonsters.custom.BlackSpider.json";

struct SourceOptions {
    bool patchers = true;
    bool plugins = true;
    bool config = true;
    std::string config_text = "value = 1";
    std::string nested_text = R"({"spider": 1})";
};

// <root>/BepInEx/{core,patchers,plugins,config} with a few files, a log and a cache to be left out.
inline void make_bepinex_source(const std::filesystem::path& root, const SourceOptions& options = {}) {
    using tallowbox::testing::write_file;
    auto bepinex = root / "BepInEx";
    write_file(bepinex / "core/BepInEx.Preloader.dll", "preloader");
    write_file(bepinex / "core/BepInEx.dll", "core");
    write_file(bepinex / "LogOutput.log", "not copied");
    if (options.patchers) write_file(bepinex / "patchers/Patcher.dll", "patcher");
    if (options.plugins) {
        write_file(bepinex / "plugins/Author-ModName/ModName.dll", "mod");
        write_file(bepinex / "plugins/zeta/zeta.dll", "zeta");
        write_file(bepinex / "plugins/zeta/cache/skip.bin", "cache");
        write_file(bepinex / "plugins/Loose.dll", "loose");
    }
    if (options.config) {
        write_file(bepinex / "config/b.cfg", options.config_text);
        write_file(bepinex / "config/A.cfg", "a = 1");
        write_file(bepinex / "config" / kNestedConfig, options.nested_text);
    }
}

// A library pack folder as an import leaves it: runtime, plugins, config and the manifest.
inline void make_library_pack(const std::filesystem::path& pack, const SourceOptions& options = {}) {
    using tallowbox::testing::write_file;
    PackManifest manifest{1,           pack.filename().string(), "My Pack", "local", "valheim",
                          "bepinex",   "local-folder",           {},        {},      std::nullopt,
                          std::nullopt};
    std::filesystem::remove_all(pack);
    write_file(pack / "runtime/BepInEx/core/BepInEx.Preloader.dll", "preloader");
    if (options.plugins) {
        write_file(pack / "plugins/Author-ModName/ModName.dll", "mod");
        write_file(pack / "plugins/zeta/zeta.dll", "zeta");
        // As manifests were written before plugins were read: the mods go by their names.
        manifest.mods = {{"author-mod-name", "ModName", "Author-ModName", std::nullopt},
                         {"zeta", "zeta", "zeta", std::nullopt}};
    }
    if (options.config) {
        write_file(pack / "config/A.cfg", "a = 1");
        write_file(pack / "config/b.cfg", options.config_text);
        write_file(pack / "config" / kNestedConfig, options.nested_text);
        manifest.config_files = {"A.cfg", "b.cfg"};
    }
    write_file(pack / kPackManifestFileName, manifest_file_text(manifest));
}

// A library pack whose every part (runtime, plugins, configuration, picture) names `version`, so two
// versions differ in each.
inline void make_library_pack_version(const std::filesystem::path& pack, const std::string& version) {
    using tallowbox::testing::write_file;
    make_library_pack(pack, {.config_text = "value = " + version, .nested_text = "spider " + version});
    write_file(pack / "runtime/BepInEx/core/BepInEx.dll", "core " + version);
    write_file(pack / "runtime/BepInEx/patchers/Patch.dll", "patcher " + version);
    std::filesystem::rename(pack / "plugins/zeta", pack / "plugins" / ("zeta-" + version));
    write_file(pack / "plugins" / ("zeta-" + version) / "zeta.dll", "zeta " + version);
    write_file(pack / "profile-art.png", "art " + version);
}

}  // namespace tallowbox::valheim::testing_packs
