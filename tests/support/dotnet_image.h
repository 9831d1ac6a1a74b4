#pragma once
// Small .NET assemblies built byte by byte, for what mcs would never write: a BepInEx.BepInPlugin
// constructor of any number of string parameters, and attribute rows by the thousand on as many
// types, all sharing one value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowbox::testing {

struct AttributeImageOptions {
    std::uint32_t parameters = 3;  // the constructor's string parameters
    std::uint32_t uses = 1;        // types that each carry the attribute with the one value below
    // The value's arguments; nulls make up the rest of the parameters.
    std::vector<std::optional<std::string>> arguments;
};

std::string build_attribute_assembly(const AttributeImageOptions& options);

}  // namespace tallowbox::testing
