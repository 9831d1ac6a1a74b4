#pragma once
// A fresh folder per test, removed afterwards.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tallowbox::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& file, const std::string& bytes);
std::string read_file_text(const std::filesystem::path& file);

// The names of the entries of `folder`, sorted; empty when it cannot be listed.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// Relative path to content for everything at `path`: a file's content under "", or each entry
// below a folder ("<folder>" for a folder); empty when nothing is there.
std::map<std::string, std::string> contents_at(const std::filesystem::path& path);

}  // namespace tallowbox::testing
