// Arbitrary bytes as a whole downloaded package: extraction must never crash, never write beside
// the destination folder, and keep within the caps it is given.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/archive/zip_extract.h"

namespace {

namespace fs = std::filesystem;

constexpr tallowbox::runtime::ZipExtractTexts kTexts{
    .archive_code = "FUZZ_ARCHIVE",
    .write_code = "FUZZ_WRITE",
    .open = "open",
    .not_zip = "not zip",
    .entry = "entry",
    .folder = "folder",
    .file = "file",
    .content = "content",
};

constexpr tallowbox::runtime::ZipLimits kLimits{.max_entries = 256, .max_total_bytes = 1 << 20};

// Made afresh for each input and removed after it, so that nothing outlives the run (libFuzzer
// may end the process without running exit handlers).
const fs::path& work_folder() {
    static const fs::path folder = fs::temp_directory_path() / ("tallowbox-zip-fuzz-" + std::to_string(::getpid()));
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& work = work_folder();
    const fs::path archive = work / "package.zip";
    const fs::path out = work / "out";
    const fs::path destination = out / "destination";
    std::error_code error;
    fs::create_directories(out, error);
    {
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    (void)tallowbox::runtime::extract_zip(archive, destination, kTexts, kLimits);

    std::uintmax_t written = 0;
    for (auto it = fs::recursive_directory_iterator(work, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path& path = it->path();
        if (path == archive || path == out || path == destination) continue;
        auto relative = path.lexically_relative(destination);
        if (relative.empty() || *relative.begin() == "..") std::abort();
        if (it->is_symlink()) std::abort();
        if (it->is_regular_file()) written += it->file_size();
    }
    if (written > kLimits.max_total_bytes) std::abort();
    fs::remove_all(work, error);
    return 0;
}
