/*
 * Writes a PE32 file whose single .text section holds a CLI header followed by metadata.
 * build_metadata fills the string and blob heaps first, because the index widths in the tables
 * depend on heap sizes and row counts; build_attribute_assembly then wraps the result in headers.
 * Emitter only appends, so the order of the calls is the layout of the file.
 */
#include "support/dotnet_image.h"

#include <array>
#include <string_view>

namespace tallowbox::testing {
namespace {

// Little-endian bytes appended to a string.
class Emitter {
public:
    std::string bytes;

    void u8(std::uint32_t value) { bytes.push_back(static_cast<char>(value & 0xFF)); }
    void u16(std::uint32_t value) {
        u8(value);
        u8(value >> 8);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void index(std::uint32_t value, bool wide) { wide ? u32(value) : u16(value); }
    void text(std::string_view value) { bytes.append(value); }
    // A compressed unsigned integer of ECMA-335.
    void compressed(std::uint32_t value) {
        // The top bits of the first byte give the length and the high byte comes first, unlike the
        // other writers here: 300 (0x12C) becomes 0x81 0x2C. Values must stay below 0x20000000,
        // since the four-byte form has 29 bits.
        if (value < 0x80) {
            u8(value);
        } else if (value < 0x4000) {
            u8(0x80 | value >> 8);
            u8(value);
        } else {
            u8(0xC0 | value >> 24);
            u8(value >> 16);
            u8(value >> 8);
            u8(value);
        }
    }
    void pad_to(std::size_t alignment) { bytes.resize((bytes.size() + alignment - 1) / alignment * alignment, '\0'); }
};

constexpr std::uint32_t kTextRva = 0x2000;
// The section has one address in memory and another on disk: the metadata after the 72-byte CLI
// header is at RVA 0x2048 but at file offset 0x248.
constexpr std::size_t kTextOffset = 0x200;
constexpr std::size_t kCliHeaderSize = 72;

// The strings heap and the offsets of its names.
struct Strings {
    // Offset 0 holds the empty string, so index 0 means no name and the first add returns 1.
    std::string heap{'\0'};
    std::uint32_t add(std::string_view name) {
        const auto at = static_cast<std::uint32_t>(heap.size());
        heap.append(name);
        heap.push_back('\0');
        return at;
    }
};

// The metadata: Module, a TypeRef to BepInEx.BepInPlugin, <Module> and one type per use, the
// constructor as a MemberRef, and one CustomAttribute row per use.
std::string build_metadata(const AttributeImageOptions& options) {
    Strings strings;
    const auto module_name = strings.add("Crafted.dll");
    const auto attribute_name = strings.add("BepInPlugin");
    const auto attribute_namespace = strings.add("BepInEx");
    const auto constructor = strings.add(".ctor");
    const auto global_type = strings.add("<Module>");
    const auto plugin_type = strings.add("Plugin");

    Emitter blobs;
    blobs.u8(0);
    Emitter signature;
    signature.u8(0x20);  // an instance method
    signature.compressed(options.parameters);
    signature.u8(0x01);  // returning nothing
    signature.bytes.append(options.parameters, '\x0E');
    const auto signature_blob = static_cast<std::uint32_t>(blobs.bytes.size());
    blobs.compressed(static_cast<std::uint32_t>(signature.bytes.size()));
    blobs.text(signature.bytes);
    Emitter value;
    value.u16(0x0001);  // the prolog
    // Arguments beyond the parameter count are dropped. A null is the single byte 0xFF, while an
    // empty string is a length of 0.
    for (std::uint32_t i = 0; i < options.parameters; ++i) {
        if (i < options.arguments.size() && options.arguments[i]) {
            value.compressed(static_cast<std::uint32_t>(options.arguments[i]->size()));
            value.text(*options.arguments[i]);
        } else {
            value.u8(0xFF);
        }
    }
    const auto value_blob = static_cast<std::uint32_t>(blobs.bytes.size());
    blobs.compressed(static_cast<std::uint32_t>(value.bytes.size()));
    blobs.text(value.bytes);

    // One row more than the uses, because row 1 is <Module>, which carries no attribute.
    const std::uint32_t types = options.uses + 1;
    const bool wide_strings = strings.heap.size() >= 0x10000;
    const bool wide_blobs = blobs.bytes.size() >= 0x10000;
    // A coded index takes four bytes once the rows of its tables need more than its tag leaves.
    const bool wide_extends = types >= (1U << 14);           // TypeDefOrRef: two bits of tag
    const bool wide_member_parent = types >= (1U << 13);     // MemberRefParent: three
    // With 2047 uses there are 2048 type rows, and 2048 << 5 is 0x10000, which no longer fits two
    // bytes.
    const bool wide_attribute_parent = types >= (1U << 11);  // HasCustomAttribute: five

    Emitter tables;
    tables.u32(0);
    tables.u8(2);
    tables.u8(0);
    // These flags tell a reader the heap index widths, so they must agree with the widths passed
    // to index below.
    tables.u8((wide_strings ? 0x01 : 0) | (wide_blobs ? 0x04 : 0));
    tables.u8(1);
    constexpr std::array<int, 5> kPresent{0x00, 0x01, 0x02, 0x0A, 0x0C};
    std::uint64_t valid = 0;
    // One bit per table present, here 0x1407. The row counts and then the rows must follow in the
    // same ascending order of table number.
    for (int table : kPresent) valid |= std::uint64_t{1} << table;
    tables.u32(static_cast<std::uint32_t>(valid));
    tables.u32(static_cast<std::uint32_t>(valid >> 32));
    tables.u32(0);
    tables.u32(0);
    for (std::uint32_t rows : {1U, 1U, types, 1U, options.uses}) tables.u32(rows);
    tables.u16(0);  // Module
    tables.index(module_name, wide_strings);
    tables.u16(0);
    tables.u16(0);
    tables.u16(0);
    tables.u16(0);  // TypeRef, of no resolution scope
    tables.index(attribute_name, wide_strings);
    tables.index(attribute_namespace, wide_strings);
    for (std::uint32_t row = 1; row <= types; ++row) {  // TypeDef
        tables.u32(row == 1 ? 0 : 0x00100001);
        tables.index(row == 1 ? global_type : plugin_type, wide_strings);
        tables.index(0, wide_strings);
        tables.index(0, wide_extends);
        // The field and method tables have no rows, so a list starting at 1 is already past their
        // end.
        tables.u16(1);  // empty field and method lists
        tables.u16(1);
    }
    tables.index(1 << 3 | 1, wide_member_parent);  // MemberRef of the TypeRef
    tables.index(constructor, wide_strings);
    tables.index(signature_blob, wide_blobs);
    for (std::uint32_t row = 2; row <= types; ++row) {  // CustomAttribute on each type but <Module>
        // The row number sits above a five-bit tag, where 3 means TypeDef: row 2 gives 67.
        tables.index(row << 5 | 3, wide_attribute_parent);
        tables.u16(1 << 3 | 3);
        tables.index(value_blob, wide_blobs);
    }
    tables.pad_to(4);
    // The heaps are padded before their sizes go into the stream headers, which keeps each stream
    // on a four-byte boundary.
    strings.heap.resize((strings.heap.size() + 3) / 4 * 4, '\0');
    blobs.pad_to(4);

    constexpr std::string_view kVersion("v4.0.30319\0\0", 12);
    constexpr std::array<std::string_view, 3> kNames{
        std::string_view("#~\0\0", 4), std::string_view("#Strings\0\0\0\0", 12), std::string_view("#Blob\0\0\0", 8)};
    Emitter root;
    root.u32(0x424A5342);  // "BSJB"
    root.u16(1);
    root.u16(1);
    root.u32(0);
    root.u32(static_cast<std::uint32_t>(kVersion.size()));
    root.text(kVersion);
    root.u16(0);
    root.u16(static_cast<std::uint32_t>(kNames.size()));
    // Stream offsets count from the start of the metadata, so the size of all headers is needed
    // before the first is written: 32 bytes of root and 48 of stream headers put the first stream
    // at 80.
    std::size_t headers = root.bytes.size();
    for (auto name : kNames) headers += 8 + name.size();
    const std::array<const std::string*, 3> streams{&tables.bytes, &strings.heap, &blobs.bytes};
    std::size_t at = headers;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        root.u32(static_cast<std::uint32_t>(at));
        root.u32(static_cast<std::uint32_t>(streams[i]->size()));
        root.text(kNames[i]);
        at += streams[i]->size();
    }
    for (const auto* stream : streams) root.text(*stream);
    return root.bytes;
}

}  // namespace

std::string build_attribute_assembly(const AttributeImageOptions& options) {
    const std::string metadata = build_metadata(options);
    Emitter section;
    section.u32(kCliHeaderSize);  // the CLI header
    section.u16(2);
    section.u16(5);
    section.u32(kTextRva + kCliHeaderSize);
    section.u32(static_cast<std::uint32_t>(metadata.size()));
    // Zeroes the remaining header fields and makes the metadata start exactly at the RVA written
    // above.
    section.bytes.resize(kCliHeaderSize, '\0');
    section.text(metadata);
    section.pad_to(0x200);

    Emitter image;
    image.text("MZ");
    image.bytes.resize(0x3C, '\0');
    image.u32(0x40);
    image.text(std::string_view("PE\0\0", 4));
    image.u16(0x14C);  // i386
    image.u16(1);      // one section
    image.bytes.resize(image.bytes.size() + 12, '\0');
    image.u16(224);  // the PE32 optional header's size
    image.u16(0x2102);
    const std::size_t optional = image.bytes.size();
    image.u16(0x10B);
    image.bytes.resize(optional + 92, '\0');
    image.u32(16);  // data directories
    // Directories start 96 bytes into the optional header and take 8 bytes each, so index 14 lies
    // at 208.
    image.bytes.resize(optional + 96 + 14 * 8, '\0');
    image.u32(kTextRva);  // the CLI header's directory
    image.u32(kCliHeaderSize);
    image.bytes.resize(optional + 224, '\0');
    image.text(std::string_view(".text\0\0\0", 8));
    image.u32(static_cast<std::uint32_t>(section.bytes.size()));
    image.u32(kTextRva);
    image.u32(static_cast<std::uint32_t>(section.bytes.size()));
    image.u32(static_cast<std::uint32_t>(kTextOffset));
    // The headers end at byte 352, so this only adds zeros, the last 16 bytes of the section
    // header among them.
    image.bytes.resize(kTextOffset, '\0');
    return image.bytes + section.bytes;
}

}  // namespace tallowbox::testing
