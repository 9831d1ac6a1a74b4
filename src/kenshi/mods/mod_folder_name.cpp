/*
 * Derives one folder name from the text of a source path, then passes it through a chain of
 * refusals, so the first rule broken decides the message. The checks see the trimmed name, not the
 * raw path component.
 */
#include "kenshi/mods/mod_folder_name.h"

#include "core/display_path.h"
#include "core/files/private_names.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

bool unsafe_folder_name(const std::string& name) {
    // Dots can still arrive here: a last component " .." differs from ".." before trimming and
    // equals it after.
    return name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos ||
           has_control_character(name);
}

}  // namespace

std::optional<std::string> mod_folder_name(const fs::path& source) {
    std::optional<fs::path> last;
    // The root is left out, so "/" gives no component; "/mods/./Dark/" gives mods, ".", Dark and
    // an empty one, leaving Dark.
    for (const auto& component : source.relative_path()) {
        if (component.empty() || component == ".") continue;
        last = component;
    }
    // A path ending in ".." does not spell the name of the folder it leads to.
    if (!last || *last == "..") return std::nullopt;
    std::string name(trim_white_space(last->native()));
    if (name.empty()) return std::nullopt;
    return name;
}

Result<std::string> checked_mod_folder_name(const fs::path& source) {
    auto name = mod_folder_name(source);
    if (!name) return command_error("MOD_SOURCE_INVALID", "Select a named mod folder, not a drive root.");
    if (unsafe_folder_name(*name)) {
        return command_error("MOD_SOURCE_INVALID", "That mod folder name is not safe to install into Kenshi mods.");
    }
    if (!is_valid_utf8(*name)) {
        return command_error("MOD_SOURCE_INVALID", "The name of the mod folder " + display_path(source) +
                                                       " is not UTF-8 text, so Tallowbox cannot install it under its "
                                                       "own name. Rename the folder, then try again.");
    }
    // Tested after trimming, so leading white space cannot hide the prefix.
    if (is_private_name(*name)) {
        return command_error("MOD_SOURCE_INVALID", "The name of the mod folder " + display_path(source) +
                                                       " starts with \"" + std::string(kPrivateNamePrefix) +
                                                       "\", as the working folders Tallowbox keeps in the Kenshi "
                                                       "mods folder do. Rename the folder, then try again.");
    }
    return std::move(name).value();
}

}  // namespace tallowbox::kenshi
