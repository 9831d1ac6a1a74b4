#pragma once
// Steam as a Linux desktop has it, built under a fresh HOME: the root ~/.local/share/Steam
// (also its first library), ~/.steam/root and ~/.steam/steam linking to it, a registry.vdf
// without SteamPath, a second library listed in libraryfolders.vdf, and a stand-in `steam`
// command in ~/bin. No Windows environment variables anywhere.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/fake_env.h"

namespace tallowbox::testing {

struct LinuxSteam {
    std::filesystem::path home;
    std::filesystem::path root;            // ~/.local/share/Steam
    std::filesystem::path second_library;  // ~/Games/SteamLibrary
    std::filesystem::path bin;             // ~/bin, on PATH
    std::filesystem::path steam_command;   // ~/bin/steam
};

LinuxSteam make_linux_steam(const std::filesystem::path& home);

// HOME and PATH of that machine (PATH: ~/bin alone).
void use_linux_steam(testing::FakeEnv& env, const LinuxSteam& steam);

// <library>/steamapps/appmanifest_<app_id>.acf naming `folder`, and that install folder; answers
// the install folder.
std::filesystem::path install_steam_app(const std::filesystem::path& library, std::string_view app_id,
                                        std::string_view folder);

// <root>/userdata/<account>/config/localconfig.vdf whose Valheim entry carries `launch_options`
// (written with Steam's escapes).
std::filesystem::path write_local_config(const std::filesystem::path& root, std::string_view account,
                                         std::string_view launch_options);

// A Proton build at <library>/steamapps/common/<name> whose `proton` script runs `body`; answers the
// script.
std::filesystem::path install_proton(const std::filesystem::path& library, std::string_view name,
                                     const std::string& body);

// The prefix <library>/steamapps/compatdata/<app_id> as Proton leaves it once it ran the app: its
// config_info names the build's version and folders inside the build of `proton`. Answers the prefix.
std::filesystem::path write_proton_prefix(const std::filesystem::path& library, std::string_view app_id,
                                          const std::filesystem::path& proton);

// An executable shell script.
void write_script(const std::filesystem::path& file, const std::string& body);

}  // namespace tallowbox::testing

#include "platform/registry.h"
#include "platform/services.h"
#include "support/temp_dir.h"

namespace tallowbox::testing {

// A machine with that Steam in dir/home: the environment is a fake holding HOME and PATH, the
// registry is Steam's real mirror reader (so it reads ~/.steam/registry.vdf of that HOME).
struct LinuxSteamMachine {
    TempDir dir;
    testing::FakeEnv env;
    platform::SteamMirrorRegistry registry;
    platform::ScopedPlatform platform{platform::Services{.env = &env, .registry = &registry}};
    LinuxSteam steam = make_linux_steam(dir / "home");
    LinuxSteamMachine() { use_linux_steam(env, steam); }
};

}  // namespace tallowbox::testing
