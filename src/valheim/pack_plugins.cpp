/*
 * Describes the plugin folders of a pack as a list sorted by name. Each sub-folder's name alone
 * yields its record: the whole name becomes the id as a slug, and the part after the last dash
 * becomes the display name. Nothing inside the folders is read.
 */
#include "valheim/pack_plugins.h"

#include "core/files/file_steps.h"
#include "core/text/text_order.h"

namespace tallowbox::valheim {
namespace {

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string slugify_pack_name(std::string_view text) {
    std::string slug;
    bool separated = false;       // a separating character came since the last kept one
    bool after_lower = false;     // the last kept character was a lower-case letter
    // Bytes of non-ASCII characters are all above 0x7F, so each of them simply separates.
    for (char c : text) {
        bool kept = is_ascii_lower(c) || is_ascii_upper(c) || is_ascii_digit(c);
        if (!kept) {
            separated = true;
            continue;
        }
        // The dash is added only ahead of a kept character, so runs of separators give one dash
        // and none leads or trails. "PlantEverything_Mod" gives "plant-everything-mod", while
        // "HTTPServer" gives "httpserver", since no capital there follows a lower-case letter.
        if (!slug.empty() && (separated || (is_ascii_upper(c) && after_lower))) slug += '-';
        slug += is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
        after_lower = is_ascii_lower(c);
        separated = false;
    }
    return slug;
}

PackMod describe_plugin_folder(std::string folder_name) {
    auto dash = folder_name.rfind('-');
    std::string name = dash == std::string::npos ? folder_name : folder_name.substr(dash + 1);
    // Braces evaluate left to right, so the slug is made before folder_name is moved from.
    return PackMod{slugify_pack_name(folder_name), std::move(name), std::move(folder_name)};
}

Result<std::vector<PackMod>> list_pack_plugins(const std::filesystem::path& plugins_dir) {
    // A folder that is not there means no plugins, not an error; one that is there but cannot be
    // listed fails.
    if (!status_readable(plugins_dir)) return std::vector<PackMod>{};
    auto entries = list_folder(plugins_dir);
    if (!entries) return command_error("PACK_READ", "Tallowbox cannot read pack plugins.");
    std::vector<PackMod> mods;
    for (auto& entry : *entries) {
        if (is_folder(entry.path)) mods.push_back(describe_plugin_folder(std::move(entry.name)));
    }
    sort_case_insensitive(mods, [](const PackMod& mod) -> const std::string& { return mod.name; });
    return mods;
}

}  // namespace tallowbox::valheim
