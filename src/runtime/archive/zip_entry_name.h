#pragma once
// Turning a ZIP entry name into a place under the extraction folder, or refusing it.

#include <optional>
#include <string>
#include <string_view>

namespace tallowbox::runtime {

struct ZipEntryTarget {
    std::string relative;  // "/"-separated, no empty, "." or ".." components
    bool is_folder = false;
};

// "\" counts as "/". None (skip the entry) for a name that holds ".." anywhere, is absolute,
// carries a drive prefix such as "C:", or names nothing but the extraction folder itself.
std::optional<ZipEntryTarget> zip_entry_target(std::string_view name);

}  // namespace tallowbox::runtime
