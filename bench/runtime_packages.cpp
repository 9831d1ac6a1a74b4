// Package extraction and file digest against the system tools on the same input, in one run:
//   extraction of a generated ~100 MB package vs `unzip -q`
//   SHA-256 of a 256 MiB file vs `sha256sum`
// Prints each time and the ratio ours / baseline (below 1 means faster).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zip.h>

#include "runtime/archive/zip_extract.h"
#include "runtime/files/file_digest.h"
#include "support/timing.h"

namespace fs = std::filesystem;
using tallowbox::runtime::extract_catalog_zip;
using tallowbox::runtime::sha256_runtime_file;

namespace {

double seconds_of(const auto& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Mostly incompressible bytes with some text, like plugin folders: 440 files of 256 KiB.
void write_package(const fs::path& file) {
    std::mt19937_64 random(42);
    std::vector<std::string> contents;
    for (int i = 0; i < 440; ++i) {
        std::string bytes(256 * 1024, '\0');
        for (std::size_t j = 0; j < bytes.size(); ++j) {
            bytes[j] = (j / 4096) % 8 == 0 ? static_cast<char>('a' + j % 26) : static_cast<char>(random());
        }
        contents.push_back(std::move(bytes));
    }
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        zip_source_t* source = zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
        std::string name = "BepInEx/plugins/mod" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".dll";
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
}

void write_random_file(const fs::path& file, std::size_t bytes) {
    std::mt19937_64 random(7);
    std::ofstream out(file, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 16);
    for (std::size_t written = 0; written < bytes; written += block.size() * 8) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / "tallowbox-bench-runtime";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path package = dir / "package.zip";
    write_package(package);
    const fs::path big = dir / "big.bin";
    write_random_file(big, 256u * 1024 * 1024);

    double ours_extract = seconds_of([&] {
        if (!extract_catalog_zip(package, dir / "ours")) std::abort();
    });
    double unzip = seconds_of([&] {
        if (!bench::run_program({"unzip", "-q", "-o", package.string(), "-d", (dir / "unzip").string()})) std::abort();
    });
    double ours_digest = seconds_of([&] {
        if (!sha256_runtime_file(big)) std::abort();
    });
    double sha256sum = seconds_of([&] {
        if (!bench::run_program({"sha256sum", big.string()})) std::abort();
    });

    std::printf("zip extract (%.0f MB package): ours %.3f s, unzip -q %.3f s, ratio %.2f\n",
                static_cast<double>(fs::file_size(package)) / 1e6, ours_extract, unzip, ours_extract / unzip);
    std::printf("sha256 (256 MiB): ours %.3f s, sha256sum %.3f s, ratio %.2f\n", ours_digest, sha256sum,
                ours_digest / sha256sum);
    fs::remove_all(dir);
    return 0;
}
