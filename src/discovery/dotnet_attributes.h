#pragma once
// The string arguments of a named custom attribute on the types of a .NET assembly, read from its
// metadata (ECMA-335) with our own reader: no Debian package reads .NET metadata from C++. Like the
// PE version reader it is bounded: every size, count and index taken from the file is checked
// before the read it leads to, and only the headers and the metadata block are read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Every use of `type` on a type definition of the assembly, in metadata order, whose constructor
// takes only strings. Nothing when the bytes are not a .NET assembly this reader can follow (a
// native library, a damaged or cut-short file); an empty list when it is one without such uses.
// Texts that are not UTF-8 read as null.
std::optional<std::vector<AttributeUse>> read_type_attributes(const ByteSource& source, AttributeType type);

// The same for a file; files over 256 MiB are not read (nothing).
std::optional<std::vector<AttributeUse>> read_type_attributes(const std::filesystem::path& file, AttributeType type);

// Whether bytes that read_type_attributes gave nothing for are surely no .NET assembly: empty, not
// a PE image (no "MZ", or a DOS program without the "PE" signature), or a whole PE header without
// the .NET runtime header (a native library). BepInEx passes such files over without a word. False
// when the image ends inside its headers or cannot be read: a cut-short assembly may be a plugin.
bool is_not_dotnet_assembly(const ByteSource& source);

// The same for a file; false when it is no regular file or cannot be opened.
bool is_not_dotnet_assembly(const std::filesystem::path& file);

}  // namespace tallowbox
