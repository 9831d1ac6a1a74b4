/*
 * Looks files up by path in a sorted table and unpacks their Brotli streams from one shared blob.
 * get goes through stored, which goes through find, so an unknown path and an entry reaching
 * outside the blob both end as nothing before decompression starts. Nothing is cached: each
 * successful get decompresses again and returns a string of its own.
 */
#include "assets/frontend_assets.h"

#include <algorithm>

#include <brotli/decode.h>

namespace tallowbox {

FrontendAssets::FrontendAssets(std::span<const std::byte> blob, std::vector<AssetEntry> entries,
                               std::vector<std::string> script_hashes)
    : blob_(blob), entries_(std::move(entries)), script_hashes_(std::move(script_hashes)) {}

const AssetEntry* FrontendAssets::find(std::string_view path) const {
    // The binary search relies on the entries being in byte order of path; in an unsorted table,
    // files that exist could look missing.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                               [](const AssetEntry& entry, std::string_view key) { return entry.path < key; });
    if (it == entries_.end() || it->path != path) return nullptr;
    // Comparing with the space left avoids an overflow in offset + size: in a 100-byte blob,
    // offset 90 with size 20 is refused because 20 > 10.
    if (it->offset > blob_.size() || it->size > blob_.size() - it->offset) return nullptr;
    return &*it;
}

std::optional<std::string_view> FrontendAssets::stored(std::string_view path) const {
    const AssetEntry* entry = find(path);
    if (!entry) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(blob_.data()) + entry->offset, entry->size);
}

std::optional<std::string> FrontendAssets::get(std::string_view path) const {
    auto stream = stored(path);
    if (!stream) return std::nullopt;
    return brotli_decompress(*stream);
}

std::optional<std::string> brotli_decompress(std::string_view stream) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return std::nullopt;
    std::string out;
    auto next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
    std::size_t available_in = stream.size();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    char chunk[64 * 1024];
    // The whole stream is offered at once, so a request for more input ends the loop and counts as
    // truncation. A 150,000-byte file takes three rounds: 65,536, 65,536 and 18,928 bytes.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        auto next_out = reinterpret_cast<std::uint8_t*>(chunk);
        std::size_t available_out = sizeof chunk;
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(chunk, sizeof chunk - available_out);
    }
    BrotliDecoderDestroyInstance(state);
    // A stream that ends before its last block is as damaged as one that fails to decode, and so is
    // one followed by stray bytes.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
    return out;
}

}  // namespace tallowbox
