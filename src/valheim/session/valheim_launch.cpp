/*
 * Launches Valheim through Steam for a profile and records the resulting game process as the live
 * session. launch_valheim checks the mode and reads the pack manifest, then holds the session slot
 * while start_valheim_session does the rest. That function goes from refusals to file preparation,
 * then to the Steam start and the wait for the process. The slot is filled only at the very end,
 * so a launch that fails on the way leaves its earlier content untouched.
 */
#include "valheim/session/valheim_launch.h"

#include <set>
#include <string_view>

#include "core/command_error.h"
#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/session_slot.h"
#include "core/text/folder_name_id.h"
#include "discovery/missing_installation.h"
#include "discovery/steam_client.h"
#include "valheim/discovery/valheim_linux_build.h"
#include "valheim/packs/pack_manifest.h"
#include "valheim/session/doorstop_bootstrap.h"
#include "valheim/session/session_window.h"
#include "valheim/session/valheim_process.h"
#include "valheim/session/wine_path.h"
#include "valheim/valheim_steam_app.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

// The target line appears only when a Doorstop target was set, which is the case for modded
// launches alone.
std::string launch_log_lines(const ValheimLaunchRequest& request, const std::optional<fs::path>& doorstop_target) {
    std::string lines = "Steam is starting Valheim. Waiting for the game process (";
    lines += json::wire_name(request.mode);
    lines += ": " + request.profile_name + ")\n";
    if (doorstop_target) lines += "Doorstop target: " + display_path(*doorstop_target) + "\n";
    return lines;
}

}  // namespace

// Lists the plugin names a pack should load, counting a guid once across all its mods: if two mods
// both carry guid "a.b", only the first plugin's name is listed. The set holds views into the
// manifest's strings, which is sound because it does not outlive this call.
std::vector<std::string> collect_expected_plugins(const PackManifest& manifest) {
    std::vector<std::string> names;
    std::set<std::string_view> guids;
    names.reserve(manifest.mods.size());
    for (const auto& mod : manifest.mods) {
        // No plugin list at all means the contents are unknown, so the mod's own name stands in. A
        // list that is present but empty adds nothing.
        if (!mod.plugins) {
            names.push_back(mod.name);
            continue;
        }
        for (const auto& plugin : *mod.plugins) {
            // Plugins without a guid cannot be compared, so each is kept. The empty test must come
            // first, or the second such plugin would be dropped as a duplicate.
            if (plugin.guid.empty() || guids.insert(plugin.guid).second) names.push_back(plugin.name);
        }
    }
    return names;
}

Result<ValheimLaunchResult> start_valheim_session(const fs::path& profiles_dir, const ValheimLaunchRequest& request,
                                                  std::shared_ptr<ValheimSession>& slot) {
    // A record whose game has ended does not block the launch. It stays in the slot until a
    // successful launch overwrites it.
    if (slot && is_valheim_process_alive(*slot)) {
        return command_error("PROFILE_RUNNING",
                             "Valheim is already running from Tallowbox. Exit that session before launching another "
                             "profile.");
    }
    // A game this run did not start (from Steam, or before Tallowbox restarted) has the Doorstop files
    // in use that the launch rewrites, and would then be taken for this profile's.
    if (is_any_valheim_running()) {
        return command_error("PROFILE_RUNNING",
                             "Valheim is already running, started outside Tallowbox or before Tallowbox was "
                             "restarted. Close the game first, then try Play again.");
    }
    const fs::path& game = request.installation_path;
    auto executable = game / "valheim.exe";
    if (!is_plain_file(executable)) {
        // Goes from the most specific reason to the most general: a missing installation, then a
        // native Linux build, then simply no valheim.exe.
        if (auto missing = missing_installation_text(game, "Valheim"))
            return command_error("INVALID_INSTALLATION", *missing);
        if (is_native_linux_valheim(game)) return command_error("INVALID_INSTALLATION", kNativeLinuxValheimText);
        return command_error("INVALID_INSTALLATION", "The connected folder does not contain valheim.exe.");
    }
    // The id becomes a folder name: nothing outside the profiles folder is ever written.
    auto profile = profile_folder(profiles_dir, request.profile_id);
    if (!profile) return std::move(profile).error();
    // Refers into profile, which must therefore stay alive and unmoved until the function returns.
    const fs::path& workspace = *profile;
    if (auto made = create_folders(workspace); !made) {
        return write_failed({"PROFILE_WRITE", "Tallowbox cannot create the profile session folder."}, made.error(),
                            workspace);
    }

    ValheimSession session;
    session.profile_id = request.profile_id;
    session.profile_name = request.profile_name;
    session.log_path = workspace / "BepInEx" / "LogOutput.log";
    session.output_log_path = workspace / "session-output.log";
    session.installation_path = game;
    session.mode = request.mode;
    // Looks in the game folder, not in the profile's workspace, so it tells of a BepInEx installed
    // beside the game itself.
    session.game_bepinex_present = is_plain_file(game / "BepInEx" / "core" / "BepInEx.Preloader.dll");

    std::vector<std::string> game_arguments;
    if (request.mode == ValheimLaunchMode::kProfile) {
        auto preloader = workspace / "BepInEx" / "core" / "BepInEx.Preloader.dll";
        // Checked before the bootstrap is installed, so a profile without BepInEx is refused while
        // the game folder is still unchanged.
        if (!is_plain_file(preloader)) {
            return command_error("RUNTIME_MISSING",
                                 "This profile does not contain BepInEx. Install a pack before launching it as a "
                                 "modded setup.");
        }
        if (auto installed = install_doorstop_bootstrap(game); !installed) return std::move(installed).error();
        if (auto made = create_folders(workspace / "BepInEx"); !made) {
            return write_failed({"PROFILE_WRITE", "Tallowbox cannot create this profile BepInEx folder."}, made.error(),
                                workspace);
        }
        // The game reads the path as the Windows program it is under Proton.
        game_arguments = {"--doorstop-enabled", "true", "--doorstop-target-assembly", wine_path(preloader), "-console"};
        session.doorstop_target = preloader;
    } else {
        // A vanilla launch installs the same bootstrap and switches Doorstop off by argument. Its
        // target stays empty, so neither the launch log nor the result names one.
        if (auto installed = install_doorstop_bootstrap(game); !installed) return std::move(installed).error();
        game_arguments = {"--doorstop-enabled", "false", "-console"};
    }

    // Written before Steam is asked to start anything, so a log that cannot be written stops the
    // launch with no game running. Appending keeps the lines of earlier launches.
    if (auto appended = append_to_file(session.output_log_path, launch_log_lines(request, session.doorstop_target));
        !appended) {
        return write_failed({"LAUNCH_FAILED", "Tallowbox cannot write the profile launch log."}, appended.error(),
                            workspace);
    }

    auto started = start_steam_app(kValheimSteamAppId, game_arguments);
    if (!started) return std::move(started).error();

    // Steam starts the game itself, so the process has to be found afterwards. The earlier check
    // that no Valheim was running is what lets the one found here be taken as this launch's.
    auto found = wait_for_valheim_process();
    if (!found) return command_error("LAUNCH_FAILED", "Timed out waiting for valheim.exe after Steam launch.");
    session.process_id = found->pid;
    // Kept beside the pid because the system can give the same pid to another process once the
    // game has ended.
    session.process_start_time = found->start_time;
    if (request.pack_manifest) session.expected_plugins = collect_expected_plugins(*request.pack_manifest);

    // The result is copied from the session before the session is moved into the slot; reversing
    // the two would read moved-from strings.
    ValheimLaunchResult result;
    result.profile_id = session.profile_id;
    result.mode = session.mode;
    result.process_id = session.process_id;
    result.executable = display_path(executable);
    if (session.doorstop_target) result.doorstop_target = display_path(*session.doorstop_target);
    result.log_path = display_path(session.log_path);
    result.profile_name = session.profile_name;
    result.game_bepinex_present = session.game_bepinex_present;
    slot = std::make_shared<ValheimSession>(std::move(session));
    return result;
}

Result<ValheimLaunchResult> launch_valheim(ipc::AppHandle& app, const std::filesystem::path& packs_dir,
                                           const std::filesystem::path& profiles_dir, ValheimSessionSlot& session_slot,
                                           const std::string& installation_path, const std::string& profile_id,
                                           const std::string& profile_name, const std::optional<std::string>& pack_id,
                                           const std::string& mode) {
    // An unknown mode is refused before any file is read or the slot is locked.
    auto launch_mode = json::from_wire_name<ValheimLaunchMode>(mode);
    if (!launch_mode) return command_error("INVALID_LAUNCH", "Choose vanilla or a pack profile.");
    ValheimLaunchRequest request{installation_path, profile_id, profile_name, *launch_mode, std::nullopt};
    // An empty pack id counts as no pack, and the session then expects no plugins. The manifest is
    // read before the slot is locked, so an unreadable pack fails without waiting for another
    // session command.
    if (pack_id && !pack_id->empty()) {
        auto manifest = read_library_pack_manifest(packs_dir, *pack_id);
        if (!manifest) return std::move(manifest).error();
        request.pack_manifest = std::move(manifest).value();
    }
    // The lock covers the whole start, including the wait for the game process. Two launches
    // therefore cannot both pass the running checks, and other users of the slot wait until this
    // one is done.
    auto launched = with_session_slot(session_slot, [&](std::shared_ptr<ValheimSession>& slot) {
        return start_valheim_session(profiles_dir, request, slot);
    });
    // The window opens on its own task; its failures are only logged.
    if (launched) app.runtime.spawn([&app, profile_name] { show_valheim_session_window(app, profile_name); });
    return launched;
}

}  // namespace tallowbox::valheim
