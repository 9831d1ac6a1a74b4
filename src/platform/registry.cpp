#include "platform/registry.h"

#include <filesystem>

#include "core/files/read_limited.h"
#include "core/text/keyvalues.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "platform/services.h"

namespace tallowbox::platform {
namespace {

constexpr std::string_view kSteamKey = "software\\valve\\steam";
constexpr std::uint64_t kMirrorLimit = 4 * 1024 * 1024;

bool same_key(std::string_view a, std::string_view b) { return to_lower_ascii(a) == to_lower_ascii(b); }

std::string_view hive_block(RegistryHive hive) { return hive == RegistryHive::kCurrentUser ? "hkcu" : "hklm"; }

}  // namespace

std::optional<std::string> steam_mirror_value(std::string_view mirror_text, RegistryHive hive, std::string_view name) {
    std::string block_path = "registry\\" + std::string(hive_block(hive)) + "\\" + std::string(kSteamKey);
    auto found = keyvalues_lookup(mirror_text, block_path, name);
    if (!found.value) return std::nullopt;
    return utf8_lossy(*found.value);
}

std::optional<std::string> SteamMirrorRegistry::read_text(RegistryHive hive, std::string_view key,
                                                          std::string_view value) const {
    if (!same_key(key, kSteamKey)) return std::nullopt;
    auto home = env().get("HOME");
    if (!home || home->empty()) return std::nullopt;
    auto content = read_limited(std::filesystem::path(*home) / ".steam" / "registry.vdf", kMirrorLimit);
    if (!content) return std::nullopt;
    return steam_mirror_value(*content, hive, value);
}

std::vector<std::string> SteamMirrorRegistry::subkeys(RegistryHive, std::string_view) const { return {}; }

const Registry& registry() { return *services().registry; }

}  // namespace tallowbox::platform
