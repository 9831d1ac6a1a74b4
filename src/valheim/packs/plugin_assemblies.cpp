#include "valheim/packs/plugin_assemblies.h"

#include <algorithm>

#include "core/files/file_steps.h"
#include "core/text/unicode.h"
#include "discovery/dotnet_attributes.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

constexpr AttributeType kPluginAttribute{"BepInEx", "BepInPlugin"};
// Real plugin folders nest two or three levels and hold a handful of assemblies; the bounds keep a
// folder of something else (a whole game copied in by mistake) from being read for long.
constexpr int kFolderDepthLimit = 8;
constexpr std::size_t kAssemblyLimit = 256;

bool is_assembly_name(const fs::path& path) { return equals_ignoring_ascii_case(path.extension().string(), ".dll"); }

// The .dll files below `folder`, sorted by path; folders reached through links are not entered.
void collect_assemblies(const fs::path& folder, int depth, std::vector<fs::path>& found) {
    auto entries = list_folder_entries(folder);
    if (!entries) return;
    std::sort(entries->begin(), entries->end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const auto& entry : *entries) {
        if (found.size() >= kAssemblyLimit) return;
        std::error_code error;
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            if (depth < kFolderDepthLimit) collect_assemblies(entry.path(), depth + 1, found);
        } else if (is_assembly_name(entry.path()) && entry.is_regular_file(error)) {
            found.push_back(entry.path());
        }
    }
}

// A plugin from the attribute's GUID, Name and Version; nothing without a name to show.
std::optional<PackPlugin> plugin_of(const AttributeUse& use) {
    if (use.arguments.size() != 3 || !use.arguments[1]) return std::nullopt;
    const auto name = trim_white_space(*use.arguments[1]);
    if (name.empty()) return std::nullopt;
    return PackPlugin{use.arguments[0].value_or(""), std::string(name), use.arguments[2].value_or("")};
}

}  // namespace

std::optional<std::vector<PackPlugin>> read_folder_plugins(const fs::path& folder) {
    std::vector<fs::path> assemblies;
    collect_assemblies(folder, 0, assemblies);
    std::vector<PackPlugin> plugins;
    bool unreadable = false;
    for (const auto& assembly : assemblies) {
        auto uses = read_type_attributes(assembly, kPluginAttribute);
        if (!uses) {
            unreadable = true;
            continue;
        }
        for (const auto& use : *uses) {
            auto plugin = plugin_of(use);
            if (!plugin) continue;
            const bool repeated = !plugin->guid.empty() &&
                                  std::any_of(plugins.begin(), plugins.end(),
                                              [&](const auto& p) { return p.guid == plugin->guid; });
            if (!repeated) plugins.push_back(std::move(*plugin));
        }
    }
    if (plugins.empty() && unreadable) return std::nullopt;
    return plugins;
}

}  // namespace tallowbox::valheim
