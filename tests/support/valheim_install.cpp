/*
 * Builds just enough of a Valheim installation for code that looks for its files, with mostly
 * empty files under the expected names. The short form of make_valheim_markers passes the full
 * list to the long one, which decides by name what becomes a folder.
 */
#include "support/valheim_install.h"

#include "support/pe_image.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

namespace fs = std::filesystem;

void touch(const fs::path& file) { write_file(file, ""); }

void make_valheim_markers(const fs::path& folder) {
    make_valheim_markers(folder, {"valheim.exe", "valheim_Data", "steam_appid.txt", "UnityPlayer.dll",
                                  "UnityCrashHandler64.exe", "MonoBleedingEdge"});
}

void make_valheim_markers(const fs::path& folder, std::initializer_list<std::string_view> names) {
    fs::create_directories(folder);
    for (auto name : names) {
        // These two markers are folders. A name that is not special-cased here becomes an empty
        // file, so a misspelt one is not reported.
        if (name == "valheim_Data" || name == "MonoBleedingEdge") {
            fs::create_directories(folder / name);
        } else if (name == "steam_appid.txt") {
            // This marker gets text, where the other files stay empty.
            write_file(folder / name, "892970");
        } else {
            touch(folder / name);
        }
    }
}

void write_versioned_binary(const fs::path& file, std::array<std::uint16_t, 4> version) {
    write_file(file, build_pe_image({.file_version = version}));
}

void make_bepinex_preloader(const fs::path& bepinex, bool with_version, std::array<std::uint16_t, 4> version) {
    auto preloader = bepinex / "core" / "BepInEx.Preloader.dll";
    if (with_version) {
        write_versioned_binary(preloader, version);
    } else {
        // Without a version the file exists but is empty, so it is no PE image to read a version
        // from; `version` is then ignored.
        touch(preloader);
    }
}

}  // namespace tallowbox::testing
