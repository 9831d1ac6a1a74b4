#pragma once
// Registry keys a test sets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace tallowbox::testing {

// Keys and value names compare ignoring ASCII case, as in the registry.
class FakeRegistry final : public platform::Registry {
public:
    void set(platform::RegistryHive hive, std::string key, std::string value, std::string text);
    std::optional<std::string> read_text(platform::RegistryHive hive, std::string_view key,
                                         std::string_view value) const override;
    std::vector<std::string> subkeys(platform::RegistryHive hive, std::string_view key) const override;

private:
    struct Entry {
        platform::RegistryHive hive;
        std::string key;
        std::string value;
        std::string text;
    };
    std::vector<Entry> entries_;  // in the order set; sub-keys are listed in that order
};

}  // namespace tallowbox::testing
