#include "valheim/packs/pack_plugins.h"

#include <algorithm>
#include <optional>

#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/text/text_order.h"
#include "core/text/unicode.h"
#include "core/text/utf16.h"
#include "core/text/utf8.h"
#include "json/parse.h"
#include "valheim/packs/plugin_assemblies.h"
#include "valheim/packs/plugin_ids.h"
#include "valheim/packs/plugin_names.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A Thunderstore manifest is a few hundred bytes, a modpack's a few kilobytes; a larger file is
// not read as one.
constexpr std::uint64_t kPluginManifestLimit = 64 * 1024;
// Thunderstore's own limit on a package name.
constexpr std::size_t kManifestNameLimit = 128;

// A name to show, never a path: no separators, no control characters.
bool is_shown_name(std::string_view name) {
    return !name.empty() && name.size() <= kManifestNameLimit && std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

// The trimmed "name" of the folder's manifest.json as mod managers install it; nothing when
// there is no such file, it is too large or not JSON, or the name is not one to show. Many
// manifests start with a byte-order mark, which the JSON reader refuses, and some are saved as
// UTF-16.
std::optional<std::string> manifest_plugin_name(const fs::path& folder) {
    const auto file = folder / "manifest.json";
    if (!is_plain_file(file)) return std::nullopt;
    auto bytes = read_limited(file, kPluginManifestLimit);
    if (!bytes) return std::nullopt;
    auto text = utf8_from_marked_text(*bytes);
    if (!text) return std::nullopt;
    auto document = json::parse(*text);
    if (!document) return std::nullopt;
    const json::Value* name = json::find_member(*document, "name");
    if (name == nullptr || !name->is_string()) return std::nullopt;
    const auto trimmed = trim_white_space(name->string());
    if (!is_shown_name(trimmed)) return std::nullopt;
    return std::string(trimmed);
}

bool is_digits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit); }

// Nexus Mods names its downloads <name>-<mod id>-<version parts>-<upload time>
// ("Jotunn-1138-2-7-2-1657233057"): the name before a run of at least three numbers that ends in
// a time of at least nine digits. Nothing for any other folder name.
std::optional<std::string_view> nexus_download_name(std::string_view folder_name) {
    constexpr std::size_t kUploadTimeDigits = 9;
    std::size_t end = folder_name.size();
    int numbers = 0;
    for (auto dash = folder_name.rfind('-'); dash != std::string_view::npos && dash > 0;
         dash = folder_name.rfind('-', dash - 1)) {
        const auto part = trim_white_space(folder_name.substr(dash + 1, end - dash - 1));
        if (!is_digits(part) || (numbers == 0 && part.size() < kUploadTimeDigits)) break;
        ++numbers;
        end = dash;
    }
    const auto name = trim_white_space(folder_name.substr(0, end));
    if (numbers < 3 || name.empty()) return std::nullopt;
    return name;
}

// The text after the last "-" ("zeta" of "zeta", "alpha" of "Author-alpha"); when that is a
// version, as in the "Author-Name-1.3.4" folders mod managers install, the name before it
// without the author. A folder that holds nothing but dashes and a version keeps the version.
// Nexus downloads keep their name; the parts are trimmed ("EasySpawner - 1.5.0").
std::string name_from_folder(std::string_view folder_name) {
    if (auto name = nexus_download_name(folder_name)) return std::string(*name);
    const auto dash = folder_name.rfind('-');
    if (dash == std::string_view::npos) return std::string(trim_white_space(folder_name));
    const auto last = trim_white_space(folder_name.substr(dash + 1));
    if (!looks_like_version(last)) return std::string(last);
    const auto rest = folder_name.substr(0, dash);
    const auto name = trim_white_space(rest.substr(rest.rfind('-') + 1));  // npos + 1 is 0: no author
    return std::string(name.empty() ? last : name);
}

PackMod describe_plugin_folder(const fs::path& folder, std::string folder_name, const AssemblyPluginsReader& read) {
    auto name = manifest_plugin_name(folder);
    return PackMod{slugify_pack_name(folder_name), name ? std::move(*name) : name_from_folder(folder_name),
                   std::move(folder_name), read_folder_plugins(folder, read)};
}

// A loose assembly, when it may declare plugins: a file that is no assembly, or an assembly
// without plugins (a library beside them), is not one BepInEx would load a plugin from.
std::optional<PackMod> describe_loose_file(const fs::path& file, std::string file_name,
                                           const AssemblyPluginsReader& read) {
    auto plugins = read_file_plugins(file, read);
    if (plugins && plugins->empty()) return std::nullopt;
    return PackMod{slugify_pack_name(file_name), utf8_lossy(file.stem().native()), "", std::move(plugins),
                   std::move(file_name)};
}

}  // namespace

std::string slugify_pack_name(std::string_view text) {
    std::string slug;
    bool separated = false;    // a separating character came since the last kept one
    bool after_lower = false;  // the last kept character was a lower-case letter
    // Bytes of non-ASCII characters are all above 0x7F, so each of them simply separates.
    for (char c : text) {
        bool kept = is_ascii_lower(c) || is_ascii_upper(c) || is_ascii_digit(c);
        if (!kept) {
            separated = true;
            continue;
        }
        if (!slug.empty() && (separated || (is_ascii_upper(c) && after_lower))) slug += '-';
        slug += is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
        after_lower = is_ascii_lower(c);
        separated = false;
    }
    return slug;
}

Result<std::vector<PackMod>> list_pack_plugins(const std::filesystem::path& plugins_dir,
                                               const AssemblyPluginsReader& read) {
    if (!status_readable(plugins_dir)) return std::vector<PackMod>{};
    auto entries = list_folder_entries(plugins_dir);
    if (!entries) return command_error("PACK_READ", "Tallowbox cannot read pack plugins.");
    std::vector<PackMod> mods;
    for (const auto& entry : *entries) {
        // The entry's type as the listing gave it, links followed: no status per entry.
        std::error_code error;
        const auto& path = entry.path();
        if (entry.is_directory(error)) {
            mods.push_back(describe_plugin_folder(path, utf8_lossy(path.filename().native()), read));
        } else if (is_assembly_file_name(path) && entry.is_regular_file(error)) {
            if (auto loose = describe_loose_file(path, utf8_lossy(path.filename().native()), read)) {
                mods.push_back(std::move(*loose));
            }
        }
    }
    make_plugin_ids_distinct(mods);
    sort_case_insensitive(mods, [](const PackMod& mod) -> const std::string& { return mod.name; });
    return mods;
}

}  // namespace tallowbox::valheim
