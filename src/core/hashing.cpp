/*
 * Turns bytes or a file's content into hash text and compares such text. The SHA-256 paths share
 * one OpenSSL context flow: start it, feed it once or block by block, then finish it into
 * lower-case hex. FNV-1a is computed directly and needs no context.
 */
#include "core/hashing.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "core/files/file_handle.h"
#include "core/text/unicode.h"

namespace tallowbox {
namespace {

struct DigestDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

// Null when the context cannot be allocated or the digest cannot be started; the deleter frees a
// context that failed to start.
Digest new_sha256() {
    Digest ctx(EVP_MD_CTX_new());
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) ctx.reset();
    return ctx;
}

// Finishing ends the digest, so nothing may be fed to the context afterwards. The high half of a
// byte comes first: 0xAF becomes "af".
std::string finish_hex(EVP_MD_CTX* ctx) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest.data(), &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

}  // namespace

std::uint64_t fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned, so bytes from 0x80 up are not sign-extended into the upper bits of the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex16(std::uint64_t value) {
    // 16 digits and the closing null; 255 gives "00000000000000ff".
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::string sha256_hex(std::string_view bytes) {
    auto ctx = new_sha256();
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
    return finish_hex(ctx.get());
}

bool is_sha256_hex(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

Result<std::string, std::error_code> sha256_file_hex(const std::filesystem::path& file) {
    auto opened = open_for_reading(file);
    if (!opened) return fail(opened.error());
    auto ctx = new_sha256();
    if (!ctx) return fail(std::make_error_code(std::errc::not_enough_memory));
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // A read of zero bytes is the end of the file, so an empty file gets the digest of no
        // bytes.
        auto n = opened->read_some(buffer);
        if (!n) return fail(n.error());
        if (*n == 0) break;
        EVP_DigestUpdate(ctx.get(), buffer.data(), *n);
    }
    return finish_hex(ctx.get());
}

bool digests_match(std::string_view computed, std::string_view expected) {
    return equals_ignoring_ascii_case(computed, expected);
}

bool digest_result_matches(const Result<std::string, std::error_code>& computed, std::string_view expected) {
    return computed.ok() && digests_match(*computed, expected);
}

}  // namespace tallowbox
