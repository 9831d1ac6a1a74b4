#include "platform/registry.h"

#include <filesystem>

#include "core/files/read_limited.h"
#include "core/text/unicode.h"
#include "core/text/utf8.h"
#include "platform/services.h"

namespace tallowbox::platform {
namespace {

constexpr std::string_view kSteamKey = "software\\valve\\steam";
constexpr std::uint64_t kMirrorLimit = 4 * 1024 * 1024;

bool same_key(std::string_view a, std::string_view b) { return to_lower_ascii(a) == to_lower_ascii(b); }

std::string_view hive_block(RegistryHive hive) { return hive == RegistryHive::kCurrentUser ? "hkcu" : "hklm"; }

// Finds the first value `name` directly inside the block at `block_path` (lower-case names
// joined by '\').
std::optional<std::string> find_value(std::string_view text, std::string_view block_path, std::string_view name) {
    std::vector<std::string> stack;
    std::optional<std::string> pending_key;
    auto current_path = [&] {
        std::string joined;
        for (auto& part : stack) {
            if (!joined.empty()) joined += '\\';
            joined += part;
        }
        return joined;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            std::string token;
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    token += text[++i];
                } else if (text[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    token += text[i];
                }
            }
            if (!closed) break;
            if (!pending_key) {
                pending_key = std::move(token);
            } else {
                if (same_key(*pending_key, name) && current_path() == block_path) return utf8_lossy(token);
                pending_key.reset();
            }
        } else if (c == '{') {
            stack.push_back(to_lower_ascii(pending_key.value_or("")));
            pending_key.reset();
            ++i;
        } else if (c == '}') {
            if (!stack.empty()) stack.pop_back();
            pending_key.reset();
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> steam_mirror_value(std::string_view mirror_text, RegistryHive hive, std::string_view name) {
    std::string block_path = "registry\\" + std::string(hive_block(hive)) + "\\" + std::string(kSteamKey);
    return find_value(mirror_text, block_path, name);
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

void FakeRegistry::set(RegistryHive hive, std::string key, std::string value, std::string text) {
    entries_.push_back({hive, std::move(key), std::move(value), std::move(text)});
}

std::optional<std::string> FakeRegistry::read_text(RegistryHive hive, std::string_view key,
                                                   std::string_view value) const {
    for (auto& entry : entries_) {
        if (entry.hive == hive && same_key(entry.key, key) && same_key(entry.value, value)) return entry.text;
    }
    return std::nullopt;
}

std::vector<std::string> FakeRegistry::subkeys(RegistryHive hive, std::string_view key) const {
    std::string prefix = to_lower_ascii(key) + "\\";
    std::vector<std::string> names;
    for (auto& entry : entries_) {
        if (entry.hive != hive) continue;
        std::string lowered = to_lower_ascii(entry.key);
        if (!lowered.starts_with(prefix)) continue;
        std::string rest = entry.key.substr(prefix.size());
        std::string name = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (auto& known : names) seen = seen || same_key(known, name);
        if (!seen && !name.empty()) names.push_back(name);
    }
    return names;
}

const Registry& registry() { return *services().registry; }

}  // namespace tallowbox::platform
