#pragma once
// The form of the records that changes under way keep on disk: a header line naming the form, then
// fields each ended by a NUL, which no path or name holds.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/entry_identity.h"
#include "core/files/recorded_swap.h"

namespace tallowbox {

struct RecordFieldWriter {
    std::string text;
    explicit RecordFieldWriter(std::string_view header) : text(header) {}
    void add(std::string_view field);
    void add(std::uint64_t number);
    // Empty for none.
    void add(const std::optional<EntryIdentity>& id);
    // Its form, names, identities and whether it names by name only.
    void add(const RecordedSwap& swap);
};

// Reads the fields after the header; `good` turns false at the first that is missing or not of its
// kind, and stays so.
struct RecordFieldReader {
    std::string_view rest;
    bool good = true;

    std::string_view next();
    std::uint64_t number();
    bool flag();
    std::filesystem::path path();
    std::optional<EntryIdentity> id();
    RecordedSwap swap();

    // The index of the field among `names`.
    template <std::size_t N>
    std::size_t named(const std::array<std::string_view, N>& names) {
        const auto field = next();
        const auto* found = std::find(names.begin(), names.end(), field);
        if (found == names.end()) good = false;
        return found == names.end() ? 0 : static_cast<std::size_t>(found - names.begin());
    }
};

}  // namespace tallowbox
