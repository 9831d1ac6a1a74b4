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
        } else if (is_assembly_file_name(entry.path()) && entry.is_regular_file(error)) {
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

// The plugins of the files in order, a GUID BepInEx has already met loaded once.
AssemblyPlugins plugins_of_files(const std::vector<fs::path>& files, const AssemblyPluginsReader& read) {
    std::vector<PackPlugin> plugins;
    bool unreadable = false;
    for (const auto& file : files) {
        auto declared = read(file);
        if (!declared) {
            unreadable = true;
            continue;
        }
        for (auto& plugin : *declared) {
            const bool repeated = !plugin.guid.empty() &&
                                  std::any_of(plugins.begin(), plugins.end(),
                                              [&](const auto& p) { return p.guid == plugin.guid; });
            if (!repeated) plugins.push_back(std::move(plugin));
        }
    }
    if (plugins.empty() && unreadable) return std::nullopt;
    return plugins;
}

}  // namespace

bool is_assembly_file_name(const fs::path& path) {
    return equals_ignoring_ascii_case(path.extension().string(), ".dll");
}

AssemblyPlugins read_assembly_plugins(const fs::path& file) {
    auto uses = read_type_attributes(file, kPluginAttribute);
    if (!uses) {
        if (uses.error() == AssemblyFault::kNotAssembly) return std::vector<PackPlugin>{};
        return std::nullopt;
    }
    std::vector<PackPlugin> plugins;
    for (const auto& use : *uses) {
        if (auto plugin = plugin_of(use)) plugins.push_back(std::move(*plugin));
    }
    return plugins;
}

AssemblyPlugins read_folder_plugins(const fs::path& folder, const AssemblyPluginsReader& read) {
    std::vector<fs::path> assemblies;
    collect_assemblies(folder, 0, assemblies);
    return plugins_of_files(assemblies, read);
}

AssemblyPlugins read_file_plugins(const fs::path& file, const AssemblyPluginsReader& read) {
    return plugins_of_files({file}, read);
}

}  // namespace tallowbox::valheim
