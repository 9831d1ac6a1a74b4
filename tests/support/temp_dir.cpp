/*
 * Gives a test its own folder under the system's temporary directory, and helpers that write, read
 * and list files at any path. The folder lives as long as its TempDir object, so paths taken from
 * it must not be used after that. Failures to list a folder or open a file for reading come back
 * as empty results instead of exceptions.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tallowbox::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallowbox-test-XXXXXX").string();
    // mkdtemp replaces the six X characters inside `pattern` itself, so the real name can be taken
    // from it only after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload is used because an exception leaving a destructor would end the test
    // program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file_text(const std::filesystem::path& file) {
    // A file that cannot be opened reads as empty text, just like an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // Stepping with increment(error) keeps a failure in mid-listing from throwing, as ++ would.
    for (std::filesystem::directory_iterator it(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

std::map<std::string, std::string> contents_at(const std::filesystem::path& path) {
    std::map<std::string, std::string> contents;
    if (std::filesystem::is_regular_file(path)) contents[""] = read_file_text(path);
    if (!std::filesystem::is_directory(path)) return contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        // For `path` /t/a, the entry /t/a/b/c.txt gets the key b/c.txt. The step works on the text
        // of the paths, so symbolic links in them are not resolved.
        auto name = entry.path().lexically_relative(path).string();
        contents[name] = entry.is_regular_file() ? read_file_text(entry.path()) : "<folder>";
    }
    return contents;
}

}  // namespace tallowbox::testing
