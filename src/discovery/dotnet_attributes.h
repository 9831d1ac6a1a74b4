#pragma once
// The string arguments of a named custom attribute on the types of a .NET assembly, read from its
// metadata (ECMA-335) with our own reader: no Debian package reads .NET metadata from C++. Like the
// PE version reader it is bounded: every size, count and index taken from the file is checked
// before the read it leads to, and only the headers and the metadata block are read, in a read or
// two each.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "discovery/pe_layout.h"

namespace tallowbox {

// One use of the attribute: its constructor's arguments in order, each text or null.
struct AttributeUse {
    std::vector<std::optional<std::string>> arguments;
    bool operator==(const AttributeUse&) const = default;
};

// An attribute type by namespace and name, matched whatever assembly defines it.
struct AttributeType {
    std::string_view name_space;
    std::string_view name;
};

// Why bytes gave no attribute uses.
enum class AssemblyFault : std::uint8_t {
    // No .NET assembly at all: empty, not a PE image (no "MZ", or a DOS program without the "PE"
    // signature), or a whole PE header without the .NET runtime header (a native library).
    kNotAssembly,
    // A .NET assembly, or what may be one, that cannot be read whole: cut short or damaged from its
    // headers on, more than the reader takes (a file over 256 MiB, a PE header or section table past
    // the limits of pe_layout.h, tables that would cost more than a few times the metadata's size to
    // follow), or a file that cannot be opened.
    kUnreadable,
};

// Every use of `type` on a type definition of the assembly, in metadata order, whose constructor
// takes only strings; an empty list for an assembly without such uses. Texts that are not UTF-8
// read as null. Every byte read or kept is paid from one budget first: the headers (at most
// kPeHeadersLimit, refused beyond it without reading up to them), the metadata once, and four times
// the metadata's size and 64 KiB for following its tables. So memory and time stay within a few
// times the size of the assembly's metadata, whatever its headers and tables say.
Result<std::vector<AttributeUse>, AssemblyFault> read_type_attributes(const ByteSource& source, AttributeType type);

// The same for a file.
Result<std::vector<AttributeUse>, AssemblyFault> read_type_attributes(const std::filesystem::path& file,
                                                                      AttributeType type);

}  // namespace tallowbox
