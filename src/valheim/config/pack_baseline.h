#pragma once
// The pack baseline of a configuration file (the pack's copy of it): the first value of each of
// its settings, looked up by section and key to show beside the file's own values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "valheim/config/config_setting.h"

namespace tallowbox::valheim {

struct PackComparison {
    bool has_pack_baseline = false;
    bool is_dirty_from_pack = true;  // also when there is no baseline to compare with
};

// The settings of a baseline text, read by the parser's line rules, as views into the text.
class PackBaseline {
public:
    explicit PackBaseline(std::string_view text);

private:
    friend PackComparison compare_with_pack_baseline(std::vector<ConfigSetting>&, std::string_view,
                                                     const std::optional<PackBaseline>&);
    struct Setting {
        std::size_t hash;
        std::string_view section;
        std::string_view key;
        std::string_view value;
        bool first = false;  // the first of its section and key
    };

    // `next` is the setting after the one last found: a baseline in the order of the file is read
    // straight through, the table only asked when the order differs.
    std::optional<std::string_view> first_value(std::size_t section_hash, std::string_view section,
                                                std::string_view key, std::size_t& next) const;
    std::size_t slot_index(std::size_t hash, std::string_view section, std::string_view key) const;

    std::string_view text_;
    std::vector<Setting> settings_;     // in file order
    std::vector<std::uint32_t> slots_;  // open addressing: 1 + the index of a setting; 0 is empty
};

// Fills each entry's pack_value with the value of the baseline's first setting of the same
// section and key, as a view into the baseline text.
PackComparison compare_with_pack_baseline(std::vector<ConfigSetting>& entries, std::string_view text,
                                          const std::optional<PackBaseline>& baseline);

}  // namespace tallowbox::valheim
