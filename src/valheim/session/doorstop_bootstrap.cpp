#include "valheim/session/doorstop_bootstrap.h"

#include <span>
#include <string>

#include "core/command_error.h"
#include "core/files/disk_full.h"
#include "core/files/atomic_write.h"
#include "core/files/file_steps.h"
#include "core/files/leftover_temporaries.h"
#include "valheim/session/doorstop_library.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

const std::string_view kDoorstopConfig =
    "# Unity Doorstop bootstrap for Tallowbox isolated profile launches.\r\n"
    "# enabled=false so Steam/direct Valheim stays vanilla; Tallowbox enables Doorstop via env/args and points "
    "at the active profile preloader.\r\n"
    "[General]\r\n"
    "enabled = false\r\n"
    "target_assembly = BepInEx\\core\\BepInEx.Preloader.dll\r\n"
    "redirect_output_log = false\r\n"
    "boot_config_override =\r\n"
    "ignore_disable_switch = false\r\n"
    "\r\n"
    "[UnityMono]\r\n"
    "dll_search_path_override =\r\n"
    "debug_enabled = false\r\n"
    "debug_address = 127.0.0.1:10000\r\n"
    "debug_suspend = false";

namespace {

constexpr std::string_view kDoorstopVersion = "4.4.0";

// Whether `file` is a plain file with something in it.
bool has_content(const fs::path& file) {
    std::error_code error;
    const bool plain = fs::is_regular_file(file, error);
    return plain && fs::file_size(file, error) > 0 && !error;
}

}  // namespace

Result<void> install_doorstop_bootstrap(const fs::path& game_folder) {
    // A launch killed while replacing these files left its temporary file beside them; only
    // launches write there, and one at a time.
    remove_our_leftover_temporaries(std::span(&game_folder, 1));
    auto library_file = game_folder / "winhttp.dll";
    if (!is_plain_file(library_file)) {
        auto library = doorstop_library();
        if (!library) {
            return command_error("DOORSTOP_BOOTSTRAP",
                                 "This Tallowbox build does not include Doorstop (winhttp.dll), so it cannot set up "
                                 "the Valheim folder for launches. Install an official Tallowbox build, then try Play "
                                 "again.");
        }
        std::string_view bytes(reinterpret_cast<const char*>(library->data()), library->size());
        // Written whole or not at all: a library cut short (a full disk) would be taken for the
        // installed one by every later launch.
        if (auto replaced = atomic_replace_by_step(library_file, bytes); !replaced) {
            return write_failed({"DOORSTOP_BOOTSTRAP",
                                 "Tallowbox could not install Doorstop (winhttp.dll) into the Valheim folder. Without "
                                 "it, the profile BepInEx log never appears."},
                                replaced.error().error, game_folder);
        }
    }
    auto version_file = game_folder / ".doorstop_version";
    // The marker only tells other tools which Doorstop is there; the launch works without it. An empty
    // one is a write a power cut undid, never any Doorstop's version.
    if (!has_content(version_file)) (void)write_file_replacing(version_file, kDoorstopVersion, true);
    // Replaced whole and synced, the rename too: cut short (a full disk, a kill), the game's own
    // configuration would be left cut, and undone by a power cut, the earlier one, which a Steam
    // launch reads too.
    if (auto written = write_file_replacing(game_folder / "doorstop_config.ini", kDoorstopConfig, true); !written) {
        return write_failed(
            {"DOORSTOP_BOOTSTRAP", "Tallowbox could not write doorstop_config.ini into the Valheim folder."},
            written.error(), game_folder);
    }
    return {};
}

}  // namespace tallowbox::valheim
