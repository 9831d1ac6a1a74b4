#pragma once
// FrontendAssets: the page's files as they travel inside the program. Each path maps to a Brotli
// stream; identical files share one stream. Files stay compressed until a page asks for one.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox {

struct AssetEntry {
    std::string_view path;  // absolute, e.g. "/index.html"
    std::size_t offset;     // of the Brotli stream within the blob
    std::size_t size;
};

class FrontendAssets {
public:
    // `entries` must be sorted by path; `blob` holds every stream and outlives the set.
    FrontendAssets(std::span<const std::byte> blob, std::vector<AssetEntry> entries,
                   std::vector<std::string> script_hashes);

    // The decompressed bytes of the file, or nothing when the path is unknown or its stream is
    // damaged.
    std::optional<std::string> get(std::string_view path) const;
    // The stored (compressed) bytes of the file, or nothing.
    std::optional<std::string_view> stored(std::string_view path) const;
    const std::vector<AssetEntry>& entries() const { return entries_; }
    // The hashes a content security policy would need to allow the modules ("'sha256-...'"),
    // the same for every page.
    const std::vector<std::string>& script_hashes() const { return script_hashes_; }

private:
    const AssetEntry* find(std::string_view path) const;

    std::span<const std::byte> blob_;
    std::vector<AssetEntry> entries_;
    std::vector<std::string> script_hashes_;
};

// Decompresses one Brotli stream; nothing when it is damaged or truncated.
std::optional<std::string> brotli_decompress(std::string_view stream);

}  // namespace tallowbox
