// Package extraction and file digest against the system tools on the same input, each side as a
// whole process (this program runs itself for ours), in one run:
//   extraction of a generated ~100 MB package vs `unzip -q`
//   SHA-256 of a 256 MiB file vs `openssl dgst -sha256`
// The rounds alternate the order and start from an empty destination; each line gives the medians
// with the lowest and highest round, and the ratio ours / baseline round by round (below 1 means
// faster).
//
//   bench_runtime_packages                      the comparison
//   bench_runtime_packages extract ZIP FOLDER   ours alone, as the comparison runs it
//   bench_runtime_packages sha256 FILE

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>
#include <zip.h>

#include "core/hashing.h"
#include "runtime/archive/zip_extract.h"
#include "support/timing.h"
#include "valheim/catalog/catalog_zip_texts.h"

namespace fs = std::filesystem;
using tallowbox::sha256_file_hex;
using tallowbox::runtime::extract_zip;
using tallowbox::valheim::kCatalogZipTexts;

namespace {

constexpr int kRounds = 7;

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

// The two modes the comparison starts as processes.
int run_mode(std::string_view mode, const std::vector<std::string>& args) {
    if (mode == "extract" && args.size() == 2) return extract_zip(args[0], args[1], kCatalogZipTexts) ? 0 : 1;
    if (mode == "sha256" && args.size() == 1) {
        auto digest = sha256_file_hex(args[0]);
        if (!digest) return 1;
        std::printf("%s  %s\n", digest->c_str(), args[0].c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: bench_runtime_packages [extract ZIP FOLDER | sha256 FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return run_mode(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path dir = fs::temp_directory_path() / ("tallowbox-bench-runtime-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path package = dir / "package.zip";
    write_package(package);
    const fs::path big = dir / "big.bin";
    write_random_file(big, 256u * 1024 * 1024);
    const fs::path ours = dir / "ours";
    const fs::path theirs = dir / "unzip";

    auto [extract, unzip] = bench::alternating_rounds<2>(
        kRounds,
        [&] {
            fs::remove_all(ours);
            fs::remove_all(theirs);
        },
        {[&] {
             return bench::run_program({self, "extract", package.string(), ours.string()});
         },
         [&] {
             return bench::run_program({"unzip", "-q", "-o", package.string(), "-d", theirs.string()});
         }});
    auto [digest, openssl] = bench::alternating_rounds<2>(
        kRounds, [] {},
        {[&] {
             return bench::run_program({self, "sha256", big.string()});
         },
         [&] {
             return bench::run_program({"openssl", "dgst", "-sha256", big.string()});
         }});
    const double package_mb = static_cast<double>(fs::file_size(package)) / 1e6;
    fs::remove_all(dir);
    if (!extract.ok() || !unzip.ok() || !digest.ok() || !openssl.ok()) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }
    std::printf("zip extract (%.0f MB package, 440 files), whole processes: ours %s, unzip -q %s, ratio %s\n",
                package_mb, bench::in_ms(extract).c_str(), bench::in_ms(unzip).c_str(),
                bench::as_ratio(bench::ratios(extract, unzip)).c_str());
    std::printf("sha256 (256 MiB), whole processes: ours %s, openssl dgst -sha256 %s, ratio %s\n",
                bench::in_ms(digest).c_str(), bench::in_ms(openssl).c_str(),
                bench::as_ratio(bench::ratios(digest, openssl)).c_str());
    return 0;
}
