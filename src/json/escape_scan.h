#pragma once
// Finding the bytes of a JSON string that need escaping sixteen at a time: most strings have none,
// and one test per block beats one per byte. A block may run past the end of the text, as long as
// it stays in the page where it starts; the caller drops the bytes past the end.

#include <bit>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallowbox::json {

inline constexpr std::size_t kBlock = 16;

struct BlockScan {
    // Bit i: byte i is a control character, a quote or a backslash. Bits above the lowest may
    // also be set for bytes that need nothing: only the lowest is certain.
    unsigned escapes;
    unsigned non_ascii;  // bit i: byte i has its high bit set
};

// The kBlock bytes from `at` can be read whole: they lie in the page that `at` lies in, which
// the process has, so a block running past the end of a text reads nothing it may not.
inline bool block_readable(const char* at) {
    constexpr std::uintptr_t kPage = 4096;
    return (reinterpret_cast<std::uintptr_t>(at) & (kPage - 1)) <= kPage - kBlock;
}

namespace escape_scan_detail {

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

constexpr std::uint64_t zero_bytes(std::uint64_t word) { return (word - kEveryByte) & ~word & kHighBits; }

// The high bit of each byte that needs escaping, and perhaps of bytes above one that does.
constexpr std::uint64_t escape_bits(std::uint64_t word) {
    const std::uint64_t control = (word - 0x20 * kEveryByte) & ~word & kHighBits;
    return control | zero_bytes(word ^ ('"' * kEveryByte)) | zero_bytes(word ^ ('\\' * kEveryByte));
}

// The high bits of the eight bytes as the eight low bits, byte i's as bit i.
constexpr unsigned gather_high_bits(std::uint64_t word) {
    return static_cast<unsigned>((((word & kHighBits) >> 7) * 0x0102040810204080u) >> 56);
}

}  // namespace escape_scan_detail

// Reads the block whole, also where it runs past the end of the text it scans (within the page):
// the address sanitizer would take that for an overflow, and the thread sanitizer for a race with
// whoever writes the bytes beyond the end.
[[gnu::no_sanitize_address, gnu::no_sanitize_thread]] inline BlockScan scan_block(const char* at) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i highest_control = _mm_set1_epi8(0x1F);
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(bytes, highest_control), highest_control);
    const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    const __m128i escapes = _mm_or_si128(control, _mm_or_si128(quote, backslash));
    return {static_cast<unsigned>(_mm_movemask_epi8(escapes)), static_cast<unsigned>(_mm_movemask_epi8(bytes))};
#else
    using namespace escape_scan_detail;
    std::uint64_t low;
    std::uint64_t high;
    __builtin_memcpy(&low, at, 8);
    __builtin_memcpy(&high, at + 8, 8);
    if constexpr (std::endian::native == std::endian::big) {
        low = __builtin_bswap64(low);
        high = __builtin_bswap64(high);
    }
    return {gather_high_bits(escape_bits(low)) | gather_high_bits(escape_bits(high)) << 8,
            gather_high_bits(low) | gather_high_bits(high) << 8};
#endif
}

// Copies one block as read, for a writer with room for it.
[[gnu::no_sanitize_address, gnu::no_sanitize_thread]] inline void copy_block(char* to, const char* from) {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#else
    __builtin_memcpy(to, from, kBlock);
#endif
}

}  // namespace tallowbox::json
