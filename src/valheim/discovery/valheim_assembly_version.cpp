/*
 * Finds the game version by matching instruction bytes, without parsing the assembly's metadata or
 * method bodies. The reader bounds the file size and hands all bytes to the scanner, which tries
 * successive offsets as the start of three constants followed by newobj and stsfld. A file that
 * cannot be read and a file without a match both give nullopt.
 */
#include "valheim/discovery/valheim_assembly_version.h"

#include "core/files/read_limited.h"

namespace tallowbox {
namespace {

constexpr std::uint8_t kLdcI4M1 = 0x15;
constexpr std::uint8_t kLdcI4_0 = 0x16;
constexpr std::uint8_t kLdcI4_8 = 0x1E;
constexpr std::uint8_t kLdcI4S = 0x1F;
constexpr std::uint8_t kLdcI4 = 0x20;
constexpr std::uint8_t kNewobj = 0x73;
constexpr std::uint8_t kStsfld = 0x80;
// Three one-byte constants and two instructions of five bytes each: 3 + 5 + 5 = 13.
constexpr std::size_t kShortestPattern = 13;  // three constants, newobj + token, stsfld + token

struct Constant {
    std::int32_t value;
    // Offset of the first byte after the constant, where the next decode starts.
    std::size_t next;
};

std::optional<Constant> decode_constant(std::span<const std::uint8_t> code, std::size_t at) {
    std::size_t n = code.size();
    if (at >= n) return std::nullopt;
    std::uint8_t opcode = code[at];
    if (opcode == kLdcI4M1) return Constant{-1, at + 1};
    // The opcodes for 0 to 8 are consecutive, so 0x1B gives 0x1B - 0x16 = 5.
    if (opcode >= kLdcI4_0 && opcode <= kLdcI4_8) return Constant{opcode - kLdcI4_0, at + 1};
    if (opcode == kLdcI4S) {
        if (at + 1 >= n) return std::nullopt;
        return Constant{static_cast<std::int8_t>(code[at + 1]), at + 2};
    }
    if (opcode == kLdcI4) {
        if (at + 5 > n) return std::nullopt;
        std::uint32_t bits = 0;
        // The operand is little-endian, so it is read from its last byte down: 20 DD 00 00 00
        // gives 221.
        for (std::size_t i = 4; i >= 1; --i) bits = bits << 8 | code[at + i];
        return Constant{static_cast<std::int32_t>(bits), at + 5};
    }
    return std::nullopt;
}

// Negative values fail, as they are compared as unsigned numbers.
bool within(std::int32_t value, std::uint32_t max) { return static_cast<std::uint32_t>(value) <= max; }

}  // namespace

std::optional<std::string> scan_assembly_version(std::span<const std::uint8_t> code) {
    std::size_t n = code.size();
    if (n < kShortestPattern) return std::nullopt;
    std::size_t p = 0;
    while (p + 12 < n) {
        auto major = decode_constant(code, p);
        auto minor = major ? decode_constant(code, major->next) : std::nullopt;
        auto patch = minor ? decode_constant(code, minor->next) : std::nullopt;
        if (!patch) {
            // Instruction boundaries are unknown here, so a mismatch moves on by a single byte.
            ++p;
            continue;
        }
        std::size_t s = patch->next;
        // At s stands newobj with its four-byte token, which puts stsfld at s + 5. The bytes 16,
        // 20 DD 00 00 00, 1B before them read as 0.221.5.
        if (s >= n || code[s] != kNewobj || s + 5 >= n || code[s + 5] != kStsfld) {
            ++p;
            continue;
        }
        if (within(major->value, 9) && within(minor->value, 999) && within(patch->value, 999)) {
            return std::to_string(major->value) + "." + std::to_string(minor->value) + "." +
                   std::to_string(patch->value);
        }
        // The shape matched but a number is out of range, such as a major of 12; the search
        // resumes right after the stsfld opcode.
        p = s + 6;
    }
    return std::nullopt;
}

std::optional<std::string> read_valheim_assembly_version(const std::filesystem::path& folder) {
    auto file = folder / "valheim_Data" / "Managed" / "assembly_valheim.dll";
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > kValheimAssemblyLimit) return std::nullopt;
    auto bytes = read_limited(file, kValheimAssemblyLimit);
    if (!bytes) return std::nullopt;
    return scan_assembly_version(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

}  // namespace tallowbox
