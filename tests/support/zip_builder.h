#pragma once
// Builds small ZIP archives for tests with libzip.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox::testing {

// One entry of a test archive: its name, its bytes and how they are stored.
struct ZipEntryToWrite {
    enum class Method { kStore, kDeflate, kBzip2 };
    std::string name;  // a name ending in "/" or "\" is written as a folder entry
    std::string content;
    Method method = Method::kDeflate;
    bool encrypted = false;  // AES-256 with a fixed password
};

void write_zip(const std::filesystem::path& file, const std::vector<ZipEntryToWrite>& entries);

// Replaces every occurrence of `from` by `to` (same length) in the file's bytes; renames
// entries into names libzip would not write itself (duplicates) or corrupts stored content.
void patch_bytes(const std::filesystem::path& file, std::string_view from, std::string_view to);

}  // namespace tallowbox::testing
