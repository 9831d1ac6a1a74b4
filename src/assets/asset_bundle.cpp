/*
 * Turns a folder of built page files into one blob of Brotli streams plus an index of offsets and
 * sizes. The folder walk only gathers paths and bytes; sorting, sharing of identical contents,
 * compression and script hashing happen in a single pass afterwards.
 */
#include "assets/asset_bundle.h"

#include <algorithm>
#include <map>

#include <brotli/encode.h>
#include <openssl/evp.h>

#include "assets/asset_serving.h"
#include "core/files/read_limited.h"
#include "core/hashing.h"

namespace tallowbox {
namespace {

// Images are already compressed: the strongest Brotli setting would only cost build time.
int quality_for(std::string_view content_type) {
    // SVG is text, so it gets full quality despite its image type.
    return content_type.starts_with("image/") && content_type != "image/svg+xml" ? 2 : BROTLI_MAX_QUALITY;
}

}  // namespace

std::string brotli_compress(std::string_view bytes, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    // An empty input still needs room for the one-byte empty stream.
    if (size == 0) out.resize(size = 16);
    bool ok = BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data()));
    // Cuts the buffer to the bytes written; failure gives an empty string, which success never
    // does.
    out.resize(ok ? size : 0);
    return out;
}

std::string script_hash(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr);
    // For the 32-byte digest this is 4 * 11 + 1 = 45: 44 characters and the terminating NUL, which
    // the resize below drops.
    std::string base64(4 * ((digest_size + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                                  static_cast<int>(digest_size));
    base64.resize(static_cast<std::size_t>(written));
    return "'sha256-" + base64 + "'";
}

AssetBundle bundle_files(std::vector<std::pair<std::string, std::string>> files) {
    // Makes the bundle independent of the order in which files arrive.
    std::sort(files.begin(), files.end());
    AssetBundle bundle;
    std::map<std::string, std::pair<std::size_t, std::size_t>> stream_by_digest;
    for (const auto& [path, bytes] : files) {
        auto [slot, fresh] = stream_by_digest.try_emplace(sha256_hex(bytes));
        if (fresh) {
            std::string stream = brotli_compress(bytes, quality_for(content_type_for(path, bytes)));
            // The offset is read before the stream is appended. With streams of 10 and 5 bytes,
            // files A, copy of A, B get (0, 10), (0, 10), (10, 5).
            slot->second = {bundle.blob.size(), stream.size()};
            bundle.blob += stream;
        }
        bundle.entries.push_back({path, slot->second.first, slot->second.second});
        // Hashes the original bytes, not the compressed stream.
        if (path.ends_with(".js")) bundle.script_hashes.push_back(script_hash(bytes));
    }
    return bundle;
}

Result<AssetBundle, std::string> bundle_folder(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file()) continue;
        auto bytes = read_file(it->path());
        if (!bytes) return fail(it->path().string() + ": " + bytes.error().message());
        files.emplace_back("/" + it->path().lexically_relative(root).generic_string(), std::move(*bytes));
    }
    // A failed open or step ends the loop early, so a partial listing is refused here.
    if (error) return fail(root.string() + ": " + error.message());
    return bundle_files(std::move(files));
}

}  // namespace tallowbox
