/*
 * Keeps registry values in a flat list; lookups scan it, and sub-keys are derived from the stored
 * key paths.
 */
#include "support/fake_registry.h"

#include "core/text/unicode.h"

namespace tallowbox::testing {
namespace {

bool same_key(std::string_view a, std::string_view b) { return to_lower_ascii(a) == to_lower_ascii(b); }

}  // namespace

void FakeRegistry::set(platform::RegistryHive hive, std::string key, std::string value, std::string text) {
    entries_.push_back({hive, std::move(key), std::move(value), std::move(text)});
}

std::optional<std::string> FakeRegistry::read_text(platform::RegistryHive hive, std::string_view key,
                                                   std::string_view value) const {
    // The first match wins, so setting the same value again does not replace the earlier text.
    for (auto& entry : entries_) {
        if (entry.hive == hive && same_key(entry.key, key) && same_key(entry.value, value)) return entry.text;
    }
    return std::nullopt;
}

std::vector<std::string> FakeRegistry::subkeys(platform::RegistryHive hive, std::string_view key) const {
    // The trailing backslash keeps "Software" from matching "Software2" and leaves out the key
    // itself.
    std::string prefix = to_lower_ascii(key) + "\\";
    std::vector<std::string> names;
    for (auto& entry : entries_) {
        if (entry.hive != hive) continue;
        std::string lowered = to_lower_ascii(entry.key);
        if (!lowered.starts_with(prefix)) continue;
        // Lowering ASCII keeps the length, so the prefix size also fits the original spelling:
        // under "software", "Software\App\One" yields "App".
        std::string rest = entry.key.substr(prefix.size());
        std::string name = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (auto& known : names) seen = seen || same_key(known, name);
        if (!seen && !name.empty()) names.push_back(name);
    }
    return names;
}

}  // namespace tallowbox::testing
