/*
 * Hashes a file through OpenSSL's EVP interface one block at a time, so memory use follows the
 * block size and not the file size, and compares the resulting hexadecimal text with an expected
 * digest.
 */
#include "runtime/files/file_digest.h"

#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "core/files/file_handle.h"

namespace tallowbox::runtime {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Result<std::string, std::error_code> sha256_file_in_blocks(const std::filesystem::path& file, std::size_t block_size) {
    auto opened = open_for_reading(file);
    if (!opened) return fail(opened.error());

    // The deleter frees the context on every return, a failed read included.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return fail(std::make_error_code(std::errc::not_enough_memory));
    }
    // The block size must be above 0, or a read has no room for any byte.
    std::vector<char> buffer(block_size);
    for (;;) {
        auto n = opened->read_some(buffer);
        if (!n) return fail(n.error());
        // A read of zero bytes is the end of the file; an empty file gets here at once and yields
        // the digest of no input.
        if (*n == 0) break;
        EVP_DigestUpdate(ctx.get(), buffer.data(), *n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first: the byte 0xA7 becomes "a7".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xF]);
    }
    return hex;
}

bool digests_match(std::string_view computed, std::string_view expected) {
    // Equal sizes also keep the index below within both texts.
    if (computed.size() != expected.size()) return false;
    for (std::size_t i = 0; i < computed.size(); ++i) {
        if (fold(computed[i]) != fold(expected[i])) return false;
    }
    return true;
}

bool digest_result_matches(const Result<std::string, std::error_code>& computed, std::string_view expected) {
    return computed.ok() && digests_match(*computed, expected);
}

}  // namespace tallowbox::runtime
