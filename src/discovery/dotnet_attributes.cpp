/*
 * Collects the uses of one attribute type on an assembly's type definitions, with their string
 * arguments. The PE headers lead to the CLI header and from there to the metadata block, which is
 * cut into streams and laid out as tables; the CustomAttribute rows are then walked, matching each
 * constructor and decoding its value. Streams, signatures and blobs are views into that block,
 * while the results own their strings. One ReadBudget is shared by the reads and the row work. A
 * malformed layout or an exhausted budget fails the call, but a row that does not match or decode
 * is skipped.
 */
#include "discovery/dotnet_attributes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "core/text/utf8.h"

namespace tallowbox {
namespace {

using Bytes = std::span<const std::byte>;

// 256 MiB, checked only where a file is opened by path; a caller's own ByteSource is not measured
// against it.
constexpr std::uint64_t kAssemblyFileLimit = std::uint64_t{256} << 20;
// The metadata of the largest real assemblies is a few MiB; the rest of a file is code and resources.
constexpr std::uint32_t kMetadataLimit = std::uint32_t{64} << 20;
// The place of the CLI header's entry among the PE data directories.
constexpr std::uint32_t kCliHeaderDirectory = 14;
constexpr std::uint32_t kMetadataSignature = 0x424A5342;  // "BSJB"
// Counts the terminating NUL, so a name may have 31 characters at most.
constexpr std::size_t kStreamNameLimit = 32;
// What following the tables may cost, in bytes scanned or kept, per byte of metadata and at least:
// a real assembly needs a fraction of it, and a crafted one (a constructor of a million parameters,
// rows by the thousand sharing one large blob) is refused before it costs more.
constexpr std::uint64_t kWorkPerMetadataByte = 4;
// Added on top of the per-byte share: 1 MiB of metadata allows for 4 MiB + 64 KiB of work.
constexpr std::uint64_t kWorkFloor = std::uint64_t{64} << 10;
// The headers, and the few fields read one by one on the way to the metadata.
constexpr std::uint64_t kHeaderReads = kPeHeadersLimit + 1024;
// The metadata name of instance constructors; static ones are called .cctor.
constexpr std::string_view kConstructorName = ".ctor";

// Each value is the table's number in the metadata format. It serves as the bit in the mask of
// present tables, as the index into the row counts and, up to CustomAttribute, as the index into
// kSchemas. kNoTable lies outside all of these and must never be used as an index.
enum TableId : std::uint8_t {
    kModule = 0x00,
    kTypeRef = 0x01,
    kTypeDef = 0x02,
    kField = 0x04,
    kMethodPtr = 0x05,
    kMethodDef = 0x06,
    kParam = 0x08,
    kInterfaceImpl = 0x09,
    kMemberRef = 0x0A,
    kCustomAttribute = 0x0C,
    kDeclSecurity = 0x0E,
    kStandAloneSig = 0x11,
    kEvent = 0x14,
    kProperty = 0x17,
    kModuleRef = 0x1A,
    kTypeSpec = 0x1B,
    kAssembly = 0x20,
    kAssemblyRef = 0x23,
    kFile = 0x26,
    kExportedType = 0x27,
    kManifestResource = 0x28,
    kGenericParam = 0x2A,
    kMethodSpec = 0x2B,
    kGenericParamConstraint = 0x2C,
    kNoTable = 0xFF,
};

// The tables a coded index's tag selects, in tag order.
constexpr std::array<TableId, 4> kResolutionScope{kModule, kModuleRef, kAssemblyRef, kTypeRef};
// Two tag bits: the value 9 is binary 10 01, so tag 1 (TypeRef) and row 2.
constexpr std::array<TableId, 3> kTypeDefOrRef{kTypeDef, kTypeRef, kTypeSpec};
constexpr std::array<TableId, 5> kMemberRefParent{kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec};
constexpr std::array<TableId, 3> kHasConstant{kField, kParam, kProperty};
// Five tag bits for 22 kinds. TypeDef is tag 3, so an attribute on type row 7 has the parent 7 <<
// 5 | 3 = 227.
constexpr std::array<TableId, 22> kHasCustomAttribute{kMethodDef,        kField,        kTypeRef,
                                                      kTypeDef,          kParam,        kInterfaceImpl,
                                                      kMemberRef,        kModule,       kDeclSecurity,
                                                      kProperty,         kEvent,        kStandAloneSig,
                                                      kModuleRef,        kTypeSpec,     kAssembly,
                                                      kAssemblyRef,      kFile,         kExportedType,
                                                      kManifestResource, kGenericParam, kGenericParamConstraint,
                                                      kMethodSpec};
// Tags 0, 1 and 4 select no table; their placeholders keep MethodDef at tag 2 and MemberRef at tag
// 3.
constexpr std::array<TableId, 5> kCustomAttributeType{kNoTable, kNoTable, kMethodDef, kMemberRef, kNoTable};

// How a cell is stored. Only kU16 and kU32 have a fixed width; the others take two or four bytes
// depending on the image's heap flags or row counts, which Tables::width works out.
enum class Column : std::uint8_t {
    kU16,
    kU32,
    kString,
    kGuid,
    kBlob,
    kFieldIndex,
    kMethodIndex,
    kParamIndex,
    kTypeDefIndex,
    kResolutionScope,
    kTypeDefOrRef,
    kMemberRefParent,
    kHasConstant,
    kHasCustomAttribute,
    kCustomAttributeType,
};

// Entries of `columns` past `count` are zero-filled, which reads as kU16, so loops must stop at
// `count`.
struct TableSchema {
    std::array<Column, 6> columns;
    std::size_t count;
};

// The tables up to CustomAttribute, which are all that lie before it in the tables stream.
constexpr std::size_t kSchemaCount = kCustomAttribute + 1;
// Indexed by TableId, so the order matters and no table may be left out. Tables whose cells are
// never read are needed as well, because their row sizes determine where the later tables start.
constexpr std::array<TableSchema, kSchemaCount> kSchemas{{
    {{Column::kU16, Column::kString, Column::kGuid, Column::kGuid, Column::kGuid}, 5},  // Module
    {{Column::kResolutionScope, Column::kString, Column::kString}, 3},                  // TypeRef
    {{Column::kU32, Column::kString, Column::kString, Column::kTypeDefOrRef, Column::kFieldIndex, Column::kMethodIndex},
     6},                                                                                                   // TypeDef
    {{Column::kFieldIndex}, 1},                                                                            // FieldPtr
    {{Column::kU16, Column::kString, Column::kBlob}, 3},                                                   // Field
    {{Column::kMethodIndex}, 1},                                                                           // MethodPtr
    {{Column::kU32, Column::kU16, Column::kU16, Column::kString, Column::kBlob, Column::kParamIndex}, 6},  // MethodDef
    {{Column::kParamIndex}, 1},                                                                            // ParamPtr
    {{Column::kU16, Column::kU16, Column::kString}, 3},                                                    // Param
    {{Column::kTypeDefIndex, Column::kTypeDefOrRef}, 2},                              // InterfaceImpl
    {{Column::kMemberRefParent, Column::kString, Column::kBlob}, 3},                  // MemberRef
    {{Column::kU16, Column::kHasConstant, Column::kBlob}, 3},                         // Constant
    {{Column::kHasCustomAttribute, Column::kCustomAttributeType, Column::kBlob}, 3},  // CustomAttribute
}};

// Column numbers of the cells read below.
constexpr std::size_t kTypeName = 1;
// Name and namespace have the same column numbers in TypeRef and TypeDef, which lets names_type
// serve both.
constexpr std::size_t kTypeNamespace = 2;
// The first MethodDef row of the type; its methods run up to where the next type's list starts.
constexpr std::size_t kTypeDefMethodList = 5;
constexpr std::size_t kMethodDefName = 3;
constexpr std::size_t kMethodDefSignature = 4;
constexpr std::size_t kMemberRefClass = 0;
constexpr std::size_t kMemberRefName = 1;
constexpr std::size_t kMemberRefSignature = 2;
constexpr std::size_t kAttributeParent = 0;
constexpr std::size_t kAttributeConstructor = 1;
constexpr std::size_t kAttributeValue = 2;

constexpr std::byte kElementTypeVoid{0x01};
constexpr std::byte kElementTypeString{0x0E};
// Stands where a string's length would be; `compressed` refuses 0xFF as a first byte, so the two
// cannot be confused.
constexpr std::byte kNullString{0xFF};

// Nothing when the bytes do not all lie inside the span. The offset is compared before it is
// subtracted, so a huge one cannot wrap around. The width must not exceed four.
std::optional<std::uint32_t> little_endian(Bytes bytes, std::uint64_t offset, unsigned width) {
    if (offset > bytes.size() || width > bytes.size() - offset) return std::nullopt;
    std::uint32_t value = 0;
    // Runs from the highest byte down: 34 12 gives 0x12, then 0x1234.
    for (unsigned i = width; i-- > 0;) value = value << 8 | std::to_integer<std::uint32_t>(bytes[offset + i]);
    return value;
}

// A compressed unsigned integer (one, two or four bytes) at `at`, which moves past it.
std::optional<std::uint32_t> compressed(Bytes bytes, std::size_t& at) {
    if (at >= bytes.size()) return std::nullopt;
    const auto first = std::to_integer<std::uint32_t>(bytes[at]);
    unsigned length = 0;
    std::uint32_t value = 0;
    // The leading bits of the first byte tell the length and the remaining bits start the value,
    // highest first. 81 02 is a two-byte form: 0x01 << 8 | 0x02 = 258.
    if ((first & 0x80) == 0) {
        length = 1;
        value = first;
    } else if ((first & 0xC0) == 0x80) {
        length = 2;
        value = first & 0x3F;
    } else if ((first & 0xE0) == 0xC0) {
        length = 4;
        value = first & 0x1F;
    } else {
        return std::nullopt;
    }
    // `at` is still unchanged here, so a failed read leaves the caller's position where it was.
    if (length > bytes.size() - at) return std::nullopt;
    for (unsigned i = 1; i < length; ++i) value = value << 8 | std::to_integer<std::uint32_t>(bytes[at + i]);
    at += length;
    return value;
}

// Views into the metadata block, valid only as long as it is. A heap the image lacks stays empty,
// and lookups in it then fail.
struct Streams {
    Bytes tables;
    Bytes strings;
    Bytes blobs;
};

// Checks the metadata root and finds the needed streams by name. The root has a 16-byte head
// ending in the version string's length, then that string, two bytes of flags, the stream count
// and one header per stream.
std::optional<Streams> read_streams(Bytes metadata) {
    // An empty optional also differs from the signature, so a block too short to hold it is
    // refused here.
    if (little_endian(metadata, 0, 4) != kMetadataSignature) return std::nullopt;
    auto version_length = little_endian(metadata, 12, 4);
    if (!version_length || *version_length > 255) return std::nullopt;
    // The version string is padded to four bytes: a length of 10 takes 12, which puts `at` at 28
    // and the stream count at 30.
    std::uint64_t at = 16 + ((std::uint64_t{*version_length} + 3) & ~std::uint64_t{3});
    auto stream_count = little_endian(metadata, at + 2, 2);
    if (!stream_count) return std::nullopt;
    at += 4;
    Streams streams;
    bool has_tables = false;
    for (std::uint32_t i = 0; i < *stream_count; ++i) {
        auto offset = little_endian(metadata, at, 4);
        auto size = little_endian(metadata, at + 4, 4);
        // Offsets count from the start of the metadata. A stream reaching outside it fails the
        // whole read, even one that is not used.
        if (!offset || !size || *offset > metadata.size() || *size > metadata.size() - *offset) return std::nullopt;
        at += 8;
        // Without this the subtraction below could wrap around.
        if (at > metadata.size()) return std::nullopt;
        const auto name_room = std::min<std::uint64_t>(kStreamNameLimit, metadata.size() - at);
        const std::string_view name_bytes(reinterpret_cast<const char*>(metadata.data() + at), name_room);
        const auto end = name_bytes.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        const auto name = name_bytes.substr(0, end);
        // "#~" takes 4 bytes this way and "#Strings" takes 12.
        at += (end + 4) & ~std::uint64_t{3};  // the name with its NUL, padded to four bytes
        const Bytes stream = metadata.subspan(*offset, *size);
        // The first tables stream and the first non-empty heap of each name win. "#-" is the
        // uncompressed form, which may carry pointer tables; method_owner turns those down.
        if ((name == "#~" || name == "#-") && !has_tables) {
            streams.tables = stream;
            has_tables = true;
        } else if (name == "#Strings" && streams.strings.empty()) {
            streams.strings = stream;
        } else if (name == "#Blob" && streams.blobs.empty()) {
            streams.blobs = stream;
        }
    }
    if (!has_tables) return std::nullopt;
    return streams;
}

// Gives access to single cells of the tables up to CustomAttribute. `read` works out every offset
// and row size and checks that the tables fit the stream; `cell` relies on that and checks nothing
// itself, so callers must pass a row from 1 to rows(table).
class Tables {
public:
    static std::optional<Tables> read(const Streams& streams);

    // Zero for a table the image does not have.
    std::uint32_t rows(TableId table) const { return rows_[table]; }

    // The cell of a row (numbered from 1); the layout was checked to fit the stream when read.
    std::uint32_t cell(TableId table, std::uint32_t row, std::size_t column) const {
        const auto& schema = kSchemas[table];
        // Rows count from 1, and 0 means "no row" in an index, so callers must filter out 0 before
        // this subtraction.
        std::uint64_t offset = table_offsets_[table] + std::uint64_t{row - 1} * row_sizes_[table];
        for (std::size_t i = 0; i < column; ++i) offset += width(schema.columns[i]);
        return *little_endian(streams_.tables, offset, width(schema.columns[column]));
    }

    // Whether the #Strings heap holds exactly `text` at `index`; looks at no more than its length.
    bool string_is(std::uint32_t index, std::string_view text) const {
        const Bytes heap = streams_.strings;
        // The >= keeps room for the NUL: four characters at index 5 need a heap of at least 10
        // bytes. Checking that NUL is what stops a longer name from matching by its prefix.
        if (index > heap.size() || text.size() >= heap.size() - index) return false;
        return std::memcmp(heap.data() + index, text.data(), text.size()) == 0 &&
               heap[index + text.size()] == std::byte{0};
    }

    // A blob is stored behind its own compressed length. The result is a view into the heap, and
    // nothing when the length is malformed or runs past the heap's end.
    std::optional<Bytes> blob(std::uint32_t index) const {
        std::size_t at = index;
        auto length = compressed(streams_.blobs, at);
        if (!length || *length > streams_.blobs.size() - at) return std::nullopt;
        return streams_.blobs.subspan(at, *length);
    }

private:
    // One width serves all the tables a coded index can name, so the largest decides. With 5 tag
    // bits, 11 bits are left for the row: 2047 rows still fit two bytes, 2048 need four.
    unsigned coded_width(std::span<const TableId> tables, unsigned tag_bits) const {
        std::uint32_t most = 0;
        for (TableId table : tables) {
            if (table != kNoTable) most = std::max(most, rows_[table]);
        }
        return most < (std::uint32_t{1} << (16 - tag_bits)) ? 2 : 4;
    }
    // 65535 rows still fit two bytes.
    unsigned index_width(TableId table) const { return rows_[table] < 0x10000 ? 2 : 4; }

    // Depends on the row counts and heap widths, so `read` has to fill those in before it asks for
    // any width.
    unsigned width(Column column) const {
        switch (column) {
            case Column::kU16: return 2;
            case Column::kU32: return 4;
            case Column::kString: return string_width_;
            case Column::kGuid: return guid_width_;
            case Column::kBlob: return blob_width_;
            case Column::kFieldIndex: return index_width(kField);
            case Column::kMethodIndex: return index_width(kMethodDef);
            case Column::kParamIndex: return index_width(kParam);
            case Column::kTypeDefIndex: return index_width(kTypeDef);
            case Column::kResolutionScope: return coded_width(kResolutionScope, 2);
            case Column::kTypeDefOrRef: return coded_width(kTypeDefOrRef, 2);
            case Column::kMemberRefParent: return coded_width(kMemberRefParent, 3);
            case Column::kHasConstant: return coded_width(kHasConstant, 2);
            case Column::kHasCustomAttribute: return coded_width(kHasCustomAttribute, 5);
            case Column::kCustomAttributeType: return coded_width(kCustomAttributeType, 3);
        }
        return 4;
    }

    Streams streams_;
    // Counts for all 64 possible tables, not just those with a schema: the width of a coded index
    // also depends on later tables such as Assembly or GenericParam.
    std::array<std::uint32_t, 64> rows_{};
    std::array<std::uint64_t, kSchemaCount> table_offsets_{};
    std::array<std::uint64_t, kSchemaCount> row_sizes_{};
    unsigned string_width_ = 2;
    unsigned guid_width_ = 2;
    unsigned blob_width_ = 2;
};

// The stream's head has the heap size flags at byte 6, a 64-bit mask of the tables present at byte
// 8, and from byte 24 one row count per set bit.
std::optional<Tables> Tables::read(const Streams& streams) {
    Tables tables;
    tables.streams_ = streams;
    const Bytes stream = streams.tables;
    auto heap_sizes = little_endian(stream, 6, 1);
    auto valid_low = little_endian(stream, 8, 4);
    auto valid_high = little_endian(stream, 12, 4);
    if (!heap_sizes || !valid_low || !valid_high) return std::nullopt;
    tables.string_width_ = (*heap_sizes & 0x01) ? 4 : 2;
    tables.guid_width_ = (*heap_sizes & 0x02) ? 4 : 2;
    tables.blob_width_ = (*heap_sizes & 0x04) ? 4 : 2;
    const std::uint64_t valid = std::uint64_t{*valid_high} << 32 | *valid_low;
    std::uint64_t at = 24;
    // Every count is read before the layout loop below, since a column's width can depend on a
    // table that comes later. A mask of 0x5 means that Module's count is at 24 and TypeDef's at
    // 28.
    for (std::size_t table = 0; table < tables.rows_.size(); ++table) {
        if (!(valid >> table & 1)) continue;
        auto count = little_endian(stream, at, 4);
        if (!count) return std::nullopt;
        tables.rows_[table] = *count;
        at += 4;
    }
    if (*heap_sizes & 0x40) at += 4;  // extra data some compilers leave after the row counts
    for (std::size_t table = 0; table < kSchemaCount; ++table) {
        std::uint64_t row_size = 0;
        for (std::size_t i = 0; i < kSchemas[table].count; ++i) row_size += tables.width(kSchemas[table].columns[i]);
        tables.table_offsets_[table] = at;
        tables.row_sizes_[table] = row_size;
        // Absent tables have no rows and add nothing. A row is at most 24 bytes and the count has
        // 32 bits, so the 64-bit sum cannot overflow before the check that follows each table.
        at += row_size * tables.rows_[table];
        if (at > stream.size()) return std::nullopt;
    }
    return tables;
}

// The row a coded index points at, when its tag selects `wanted` and the row exists.
std::optional<std::uint32_t> coded_row(const Tables& tables, std::uint32_t value, std::span<const TableId> kinds,
                                       unsigned tag_bits, TableId wanted) {
    // The low bits choose the table and the rest number the row: 0x1A with three tag bits is tag
    // 2, row 3.
    const std::uint32_t tag = value & ((std::uint32_t{1} << tag_bits) - 1);
    const std::uint32_t row = value >> tag_bits;
    // The tag may lie past the list, as five bits can hold 32 values for 22 kinds.
    if (tag >= kinds.size() || kinds[tag] != wanted || row == 0 || row > tables.rows(wanted)) return std::nullopt;
    return row;
}

// Whether the TypeDef or TypeRef row names `type`.
bool names_type(const Tables& tables, TableId table, std::uint32_t row, AttributeType type) {
    return tables.string_is(tables.cell(table, row, kTypeName), type.name) &&
           tables.string_is(tables.cell(table, row, kTypeNamespace), type.name_space);
}

// The type definition whose methods include `method`: method lists run in ascending order.
std::optional<std::uint32_t> method_owner(const Tables& tables, std::uint32_t method) {
    // Pointer tables (edit-and-continue images only) would number the method lists differently.
    if (tables.rows(kMethodPtr) != 0) return std::nullopt;
    // Binary search for the last type whose list starts at or before `method`. With lists starting
    // at 1, 4, 4 and 9, method 5 belongs to type 3; type 2 has no methods, as the next list starts
    // at the same row.
    std::uint32_t low = 1;
    std::uint32_t high = tables.rows(kTypeDef);
    std::optional<std::uint32_t> owner;
    while (low <= high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (tables.cell(kTypeDef, middle, kTypeDefMethodList) <= method) {
            owner = middle;
            low = middle + 1;
        } else {
            // `low` starts at 1, so when `middle` is 1 this yields 0 and ends the loop rather than
            // wrapping.
            high = middle - 1;
        }
    }
    return owner;
}

// The signature of the constructor that an attribute row's coded index names, when it is one of
// `type`.
std::optional<Bytes> constructor_signature(const Tables& tables, std::uint32_t coded, AttributeType type) {
    // A MethodDef is a constructor defined in this same assembly, so its type is found through the
    // method lists. A MemberRef names its parent type directly, which is the usual form for an
    // attribute from another assembly.
    if (auto method = coded_row(tables, coded, kCustomAttributeType, 3, kMethodDef)) {
        if (!tables.string_is(tables.cell(kMethodDef, *method, kMethodDefName), kConstructorName)) return std::nullopt;
        auto owner = method_owner(tables, *method);
        if (!owner || !names_type(tables, kTypeDef, *owner, type)) return std::nullopt;
        return tables.blob(tables.cell(kMethodDef, *method, kMethodDefSignature));
    }
    auto member = coded_row(tables, coded, kCustomAttributeType, 3, kMemberRef);
    if (!member || !tables.string_is(tables.cell(kMemberRef, *member, kMemberRefName), kConstructorName)) {
        return std::nullopt;
    }
    const std::uint32_t parent = tables.cell(kMemberRef, *member, kMemberRefClass);
    bool owned = false;
    // Other kinds of parent leave `owned` false, so a constructor reached through a TypeSpec, as
    // for a generic attribute, does not match.
    if (auto ref = coded_row(tables, parent, kMemberRefParent, 3, kTypeRef)) {
        owned = names_type(tables, kTypeRef, *ref, type);
    } else if (auto def = coded_row(tables, parent, kMemberRefParent, 3, kTypeDef)) {
        owned = names_type(tables, kTypeDef, *def, type);
    }
    if (!owned) return std::nullopt;
    return tables.blob(tables.cell(kMemberRef, *member, kMemberRefSignature));
}

// The number of parameters of an instance method signature returning nothing whose parameters
// are all strings; nothing for any other signature.
std::optional<std::uint32_t> string_parameter_count(Bytes signature) {
    constexpr std::uint32_t kHasThis = 0x20;
    constexpr std::uint32_t kKindAndGeneric = 0x1F;  // the default convention, not generic
    // A constructor taking two strings has the signature 20 02 01 0E 0E: convention, parameter
    // count, void, string, string.
    if (signature.empty()) return std::nullopt;
    const auto convention = std::to_integer<std::uint32_t>(signature[0]);
    if (!(convention & kHasThis) || (convention & kKindAndGeneric) != 0) return std::nullopt;
    std::size_t at = 1;
    auto count = compressed(signature, at);
    if (!count || at >= signature.size() || signature[at] != kElementTypeVoid) return std::nullopt;
    ++at;
    // A string parameter is a single byte, so the bytes left must equal the count. This also
    // refuses a huge count before the loop.
    if (*count != signature.size() - at) return std::nullopt;
    for (; at < signature.size(); ++at) {
        if (signature[at] != kElementTypeString) return std::nullopt;
    }
    return count;
}

// The prolog, then one serialized string (null, or a compressed length and UTF-8) per argument.
// What the use keeps is paid from `budget` before it is allocated.
std::optional<AttributeUse> read_string_arguments(Bytes value, std::uint32_t count, ReadBudget& budget) {
    if (value.size() < 2 || value[0] != std::byte{0x01} || value[1] != std::byte{0x00}) return std::nullopt;
    // Every argument takes a byte at least.
    if (count > value.size() - 2) return std::nullopt;
    // `count` comes from the file, so the room for all the arguments is paid for before the
    // reserve below.
    if (!budget.spend(sizeof(AttributeUse) + std::uint64_t{count} * sizeof(std::optional<std::string>))) {
        return std::nullopt;
    }
    std::size_t at = 2;
    AttributeUse use;
    use.arguments.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at < value.size() && value[at] == kNullString) {
            use.arguments.emplace_back();
            ++at;
            continue;
        }
        auto length = compressed(value, at);
        if (!length || *length > value.size() - at || !budget.spend(*length)) return std::nullopt;
        const std::string_view text(reinterpret_cast<const char*>(value.data() + at), *length);
        at += *length;
        // Invalid text is recorded as absent, just like a null, so that the arguments after it
        // keep their positions.
        if (is_valid_utf8(text)) {
            use.arguments.emplace_back(std::string(text));
        } else {
            use.arguments.emplace_back();
        }
    }
    // Whatever follows the constructor's arguments, such as the count and values of named
    // arguments, is left unread.
    return use;
}

// The metadata block, a view of the image's head or of `storage`.
Result<Bytes, AssemblyFault> read_metadata(ImageReader& image, ReadBytes& storage) {
    auto layout = read_pe_layout(image);
    if (!layout) {
        // Only a file that is no PE image at all counts as "not an assembly"; other faults in the
        // headers make it unreadable.
        return fail(layout.error() == PeFault::kNotImage ? AssemblyFault::kNotAssembly : AssemblyFault::kUnreadable);
    }
    auto cli = pe_data_directory(image, *layout, kCliHeaderDirectory);
    // An image without a CLI header is ordinary native code.
    if (!cli) return fail(AssemblyFault::kNotAssembly);
    // Sixteen bytes reach just past the two fields used here, the metadata's address at 8 and its
    // size at 12.
    auto header = pe_file_offset(image, *layout, cli->rva, 16);
    if (!header) return fail(AssemblyFault::kUnreadable);
    auto rva = image.u32(*header + 8);
    auto size = image.u32(*header + 12);
    if (!rva || !size || *size < 16 || *size > kMetadataLimit) return fail(AssemblyFault::kUnreadable);
    auto offset = pe_file_offset(image, *layout, *rva, *size);
    if (!offset) return fail(AssemblyFault::kUnreadable);
    // The budget started with enough for the headers only; the block's size is allowed once it is
    // known to be within kMetadataLimit.
    image.budget().allow(*size);
    auto block = image.block(*offset, *size, storage);
    if (!block) return fail(AssemblyFault::kUnreadable);
    return *block;
}

}  // namespace

// The uses come in the order of the CustomAttribute rows. An empty list means that no row matched,
// which is not a fault.
Result<std::vector<AttributeUse>, AssemblyFault> read_type_attributes(const ByteSource& source, AttributeType type) {
    ReadBudget budget(kHeaderReads);
    ImageReader image(source, budget);
    // The metadata may be a view into this buffer, so it has to live until the last row is done.
    ReadBytes storage;
    auto metadata = read_metadata(image, storage);
    if (!metadata) return fail(metadata.error());
    auto streams = read_streams(*metadata);
    if (!streams) return fail(AssemblyFault::kUnreadable);
    auto tables = Tables::read(*streams);
    if (!tables) return fail(AssemblyFault::kUnreadable);
    budget.allow(kWorkPerMetadataByte * metadata->size() + kWorkFloor);
    std::vector<AttributeUse> uses;
    for (std::uint32_t row = 1; row <= tables->rows(kCustomAttribute); ++row) {
        const auto parent = tables->cell(kCustomAttribute, row, kAttributeParent);
        // Attributes on methods, fields, the assembly and so on are passed over. Which type
        // carries the attribute is checked but not reported.
        if (!coded_row(*tables, parent, kHasCustomAttribute, 5, kTypeDef)) continue;
        auto signature = constructor_signature(*tables, tables->cell(kCustomAttribute, row, kAttributeConstructor),
                                               type);
        if (!signature) continue;
        // Many rows can name the same signature, so every scan of it is paid for, and before it
        // happens.
        if (!budget.spend(signature->size())) return fail(AssemblyFault::kUnreadable);
        auto count = string_parameter_count(*signature);
        auto value = tables->blob(tables->cell(kCustomAttribute, row, kAttributeValue));
        if (!count || !value) continue;
        auto use = read_string_arguments(*value, *count, budget);
        // Tested before `use`, because running out also yields no use; otherwise the row would be
        // skipped and a shortened list returned as if complete.
        if (budget.spent_out()) return fail(AssemblyFault::kUnreadable);
        if (use) uses.push_back(std::move(*use));
    }
    return uses;
}

Result<std::vector<AttributeUse>, AssemblyFault> read_type_attributes(const std::filesystem::path& file,
                                                                      AttributeType type) {
    auto opened = open_regular_for_reading(file);
    if (!opened) return fail(AssemblyFault::kUnreadable);
    auto size = opened->size();
    if (!size || *size > kAssemblyFileLimit) return fail(AssemblyFault::kUnreadable);
    // The temporary source lives until the call returns, and the result holds no views into it.
    return read_type_attributes(FileByteSource(*opened, *size), type);
}

}  // namespace tallowbox
