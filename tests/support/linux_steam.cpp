/*
 * Writes a small Steam installation to disk, file by file, for code that looks for Steam, its
 * libraries, its games and Proton. make_linux_steam lays the base and returns its paths;
 * use_linux_steam then points a fake environment at them without touching the disk. The other
 * functions add one app, Proton build, prefix or account to a library or root passed in, and the
 * script path from install_proton is what write_proton_prefix takes.
 */
#include "support/linux_steam.h"

#include "support/temp_dir.h"
#include "support/fake_env.h"

namespace tallowbox::testing {

namespace fs = std::filesystem;

namespace {

// Puts a backslash before each quote and backslash, so -name "a\b" becomes -name \"a\\b\" and
// cannot end the quoted value early.
std::string keyvalues_escaped(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

// The mode is replaced, not added to: 0750, so others get no access.
void write_script(const fs::path& file, const std::string& body) {
    write_file(file, "#!/bin/sh\n" + body);
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Needs a home without these links: creating a symlink where one stands throws.
LinuxSteam make_linux_steam(const fs::path& home) {
    LinuxSteam steam{home, home / ".local/share/Steam", home / "Games/SteamLibrary", home / "bin", home / "bin/steam"};
    fs::create_directories(steam.root / "steamapps");
    fs::create_directories(steam.second_library / "steamapps");
    // The links' parent folder has to exist before they are made.
    fs::create_directories(home / ".steam");
    fs::create_directory_symlink(steam.root, home / ".steam/root");
    fs::create_directory_symlink(steam.root, home / ".steam/steam");
    // What real mirrors hold: the client's own settings, no SteamPath or InstallPath.
    write_file(
        home / ".steam/registry.vdf",
        "\"Registry\"\n{\n\t\"HKCU\"\n\t{\n\t\t\"Software\"\n\t\t{\n\t\t\t\"Valve\"\n\t\t\t{\n\t\t\t\t\"Steam\"\n"
        "\t\t\t\t{\n\t\t\t\t\t\"language\"\t\t\"english\"\n\t\t\t\t\t\"RunningAppID\"\t\t\"0\"\n"
        "\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");
    // Entry 0 is the root itself and entry 1 the second library, so a reader of this list finds
    // both.
    write_file(steam.root / "steamapps/libraryfolders.vdf",
               "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam.root.string() +
                   "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + steam.second_library.string() + "\"\n\t}\n}\n");
    write_script(steam.steam_command, "exit 0\n");
    return steam;
}

void use_linux_steam(testing::FakeEnv& env, const LinuxSteam& steam) {
    env.values["HOME"] = steam.home.string();
    // The real PATH is replaced, so a steam command installed on the test machine is not found
    // through this environment.
    env.values["PATH"] = steam.bin.string();
}

fs::path install_steam_app(const fs::path& library, std::string_view app_id, std::string_view folder) {
    write_file(library / "steamapps" / ("appmanifest_" + std::string(app_id) + ".acf"),
               "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::string(app_id) + "\"\n\t\"installdir\"\t\t\"" +
                   std::string(folder) + "\"\n\t\"buildid\"\t\t\"20011515\"\n}\n");
    fs::path game = library / "steamapps/common" / folder;
    fs::create_directories(game);
    return game;
}

// The fonts folder made here is one of the two that write_proton_prefix names in config_info.
fs::path install_proton(const fs::path& library, std::string_view name, const std::string& body) {
    const fs::path build = library / "steamapps/common" / name;
    fs::create_directories(build / "files/share/fonts");
    write_file(build / "version", "1700000000 proton-8.0-5\n");
    write_script(build / "proton", body);
    return build / "proton";
}

fs::path write_proton_prefix(const fs::path& library, std::string_view app_id, const fs::path& proton) {
    const fs::path prefix = library / "steamapps/compatdata" / app_id;
    // The argument is the script inside the build, so its parent is the build folder.
    const fs::path build = proton.parent_path();
    fs::create_directories(prefix / "pfx/drive_c");
    // Three lines: the version, then two folders of the build, each ending in a slash.
    write_file(prefix / "config_info", "8.0-105\n" + (build / "files/share/fonts/").string() + "\n" +
                                           (build / "files/lib/wine/").string() + "\n");
    return prefix;
}

// Another app with launch options of its own comes first, so a reader that takes the first
// LaunchOptions it meets gets -nosplash instead of the value passed in.
fs::path write_local_config(const fs::path& root, std::string_view account, std::string_view launch_options) {
    fs::path file = root / "userdata" / account / "config/localconfig.vdf";
    write_file(file,
               "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{\n\t\t\t\"Steam\"\n\t\t\t{\n"
               "\t\t\t\t\"apps\"\n\t\t\t\t{\n\t\t\t\t\t\"233860\"\n\t\t\t\t\t{\n"
               "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"-nosplash\"\n\t\t\t\t\t}\n"
               "\t\t\t\t\t\"892970\"\n\t\t\t\t\t{\n\t\t\t\t\t\t\"LastPlayed\"\t\t\"1700000000\"\n"
               "\t\t\t\t\t\t\"LaunchOptions\"\t\t\"" +
                   keyvalues_escaped(launch_options) +
                   "\"\n"
                   "\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");
    return file;
}

}  // namespace tallowbox::testing
