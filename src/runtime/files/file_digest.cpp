#include "runtime/files/file_digest.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include <openssl/evp.h>

#include "core/files/fs_error.h"

namespace tallowbox::runtime {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Result<std::string, std::error_code> sha256_file_in_blocks(const std::filesystem::path& file, std::size_t block_size) {
    if (auto injected = injected_fs_error(FsStep::kOpen, file)) return fail(injected);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(last_error());
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return fail(std::make_error_code(std::errc::not_enough_memory));
    }
    if (auto injected = injected_fs_error(FsStep::kRead, file)) return fail(injected);
    std::vector<unsigned char> buffer(block_size);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_error());
        }
        if (n == 0) break;
        EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xF]);
    }
    return hex;
}

bool digests_match(std::string_view computed, std::string_view expected) {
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
