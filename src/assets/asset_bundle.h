#pragma once
// Build-time packing of the page's build output: every file Brotli-compressed once, identical files
// stored once, and the hashes of the JavaScript modules.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tallowbox {

struct BundleEntry {
    std::string path;  // absolute with forward slashes, e.g. "/assets/main-x1.js"
    std::size_t offset;
    std::size_t size;
};

struct AssetBundle {
    std::string blob;                  // every distinct stream, one after another
    std::vector<BundleEntry> entries;  // sorted by path
    std::vector<std::string> script_hashes;
};

// Packs every regular file below `root`. The error names the file that could not be read.
Result<AssetBundle, std::string> bundle_folder(const std::filesystem::path& root);

// Packs files given as (path, bytes) pairs.
AssetBundle bundle_files(std::vector<std::pair<std::string, std::string>> files);

std::string brotli_compress(std::string_view bytes, int quality);

// "'sha256-" + Base64 of the SHA-256 digest + "'".
std::string script_hash(std::string_view bytes);

}  // namespace tallowbox
