/*
 * Tells a Linux-only install from others; a folder holding both executables gives false.
 */
#include "valheim/discovery/valheim_linux_build.h"

#include "core/files/file_steps.h"

namespace tallowbox {

bool is_native_linux_valheim(const std::filesystem::path& folder) {
    return is_plain_file(folder / "valheim.x86_64") && !is_plain_file(folder / "valheim.exe");
}

}  // namespace tallowbox
