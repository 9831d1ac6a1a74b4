/*
 * Joins a root folder with relative names and keeps the joined paths that pass a test; the two
 * public functions share one template and differ in the test they hand it.
 */
#include "discovery/folder_probe.h"

#include "core/files/file_steps.h"

namespace tallowbox {
namespace fs = std::filesystem;

namespace {

template <class Test>
std::vector<fs::path> existing(const fs::path& root, std::span<const std::string_view> names, Test test) {
    std::vector<fs::path> found;
    for (std::string_view name : names) {
        // An absolute name would replace the root in this join, so names must be relative.
        fs::path candidate = root / fs::path(name);
        if (test(candidate)) found.push_back(std::move(candidate));
    }
    return found;
}

}  // namespace

std::vector<fs::path> existing_files(const fs::path& root, std::span<const std::string_view> names) {
    return existing(root, names, is_plain_file);
}

std::vector<fs::path> existing_folders(const fs::path& root, std::span<const std::string_view> names) {
    return existing(root, names, is_folder);
}

}  // namespace tallowbox
