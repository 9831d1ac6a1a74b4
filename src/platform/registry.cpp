/*
 * Answers registry lookups from one of two places: the registry.vdf file under HOME, or entries
 * held in memory. The file-backed one serves a single key and reads the file again on each lookup,
 * so it keeps no state. Both compare key names without regard to ASCII case.
 */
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
    // For the current user this gives registry\hkcu\software\valve\steam, the path of nested
    // blocks to look in.
    std::string block_path = "registry\\" + std::string(hive_block(hive)) + "\\" + std::string(kSteamKey);
    auto found = keyvalues_lookup(mirror_text, block_path, name);
    if (!found.value) return std::nullopt;
    return utf8_lossy(*found.value);
}

std::optional<std::string> SteamMirrorRegistry::read_text(RegistryHive hive, std::string_view key,
                                                          std::string_view value) const {
    // Checked before the file is touched, so a request for another key costs no read.
    if (!same_key(key, kSteamKey)) return std::nullopt;
    auto home = env().get("HOME");
    if (!home || home->empty()) return std::nullopt;
    auto content = read_limited(std::filesystem::path(*home) / ".steam" / "registry.vdf", kMirrorLimit);
    if (!content) return std::nullopt;
    return steam_mirror_value(*content, hive, value);
}

// The mirror's keys are not enumerated, so an empty list here does not mean that a key has no
// subkeys.
std::vector<std::string> SteamMirrorRegistry::subkeys(RegistryHive, std::string_view) const { return {}; }

void FakeRegistry::set(RegistryHive hive, std::string key, std::string value, std::string text) {
    entries_.push_back({hive, std::move(key), std::move(value), std::move(text)});
}

std::optional<std::string> FakeRegistry::read_text(RegistryHive hive, std::string_view key,
                                                   std::string_view value) const {
    for (auto& entry : entries_) {
        // The earliest match wins, and set only appends, so setting the same value again leaves
        // the first text in effect.
        if (entry.hive == hive && same_key(entry.key, key) && same_key(entry.value, value)) return entry.text;
    }
    return std::nullopt;
}

std::vector<std::string> FakeRegistry::subkeys(RegistryHive hive, std::string_view key) const {
    // The closing backslash keeps a key from matching itself or a sibling that merely begins with
    // the same letters, as "a\bc" does for "a\b".
    std::string prefix = to_lower_ascii(key) + "\\";
    std::vector<std::string> names;
    for (auto& entry : entries_) {
        if (entry.hive != hive) continue;
        std::string lowered = to_lower_ascii(entry.key);
        if (!lowered.starts_with(prefix)) continue;
        // The prefix was matched on the lowered copy but is cut from the original, which keeps the
        // entry's spelling; this relies on lowering not changing the length.
        std::string rest = entry.key.substr(prefix.size());
        std::string name = rest.substr(0, rest.find('\\'));
        bool seen = false;
        // Several entries can lie below one subkey: for "Software", both "Software\Valve\Steam"
        // and "Software\valve\Other" lead to one name, "Valve", in its first spelling.
        for (auto& known : names) seen = seen || same_key(known, name);
        if (!seen && !name.empty()) names.push_back(name);
    }
    return names;
}

const Registry& registry() { return *services().registry; }

}  // namespace tallowbox::platform
