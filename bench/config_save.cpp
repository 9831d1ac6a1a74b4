// The save_valheim_config command, request line in and answer line out, changing one value of a
// file of 6,000 settings (about 850 KB, as the editor's benchmark writes it), which keeps the old
// file as "<name>.previous" beside it. Against, in the same process: writing the same new bytes with
// write + fsync + rename + fsync of the folder (the least a durable replacement costs), and that
// with a synced copy of the old file renamed over the previous copy first (the same work done by
// copying). The rounds alternate the order of the steps; each line gives the median with the
// lowest and highest round, and the ratio round by round.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/files/read_limited.h"
#include "core/hashing.h"
#include "support/command_line.h"
#include "support/timing.h"

namespace fs = std::filesystem;
using namespace tallowbox;

namespace {

constexpr int kRounds = 21;
constexpr int kSettings = 6000;

// Sections of 25 settings, CR LF, each with a description and its type lines.
std::string plugin_file() {
    std::string text = "## Settings file was created by plugin Big Mod v2.1.0\r\n## Plugin GUID: bench\r\n\r\n";
    for (int i = 0; i < kSettings; ++i) {
        if (i % 25 == 0) text += "[Section " + std::to_string(i / 25) + "]\r\n\r\n";
        text += "## What setting " + std::to_string(i) +
                " does, in a sentence or two of text.\r\n"
                "# Setting type: Int32\r\n# Default value: 10\r\n# Acceptable value range: From 0 to 100\r\n"
                "Count" +
                std::to_string(i) + " = " + std::to_string(i % 101) + "\r\n\r\n";
    }
    return text;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        auto n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) std::abort();
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void sync_and_close(int fd) {
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0) std::abort();
}

void write_fsync_rename(const fs::path& target, std::string_view bytes) {
    auto temporary = target.parent_path() / ".baseline-tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    write_all(fd, bytes);
    sync_and_close(fd);
    if (::rename(temporary.c_str(), target.c_str()) != 0) std::abort();
    sync_and_close(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void copy_fsync_rename(const fs::path& from, const fs::path& to) {
    auto temporary = to.parent_path() / ".baseline-copy";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
    sync_and_close(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
    if (::rename(temporary.c_str(), to.c_str()) != 0) std::abort();
    sync_and_close(::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::string with_value(const std::string& text, int round) {
    auto changed = text;
    const std::string line = "Count4320 = ";
    auto at = changed.find(line) + line.size();
    changed.replace(at, 2, round % 2 ? "07" : "08");
    return changed;
}

void print_line(const char* what, const bench::Samples& ours, const bench::Samples& baseline) {
    std::printf("%s %s; ratio %s\n", what, bench::in_ms(baseline).c_str(),
                bench::as_ratio(bench::ratios(ours, baseline)).c_str());
}

}  // namespace

int main() {
    const auto root = fs::temp_directory_path() / ("tallowbox-bench-save-" + std::to_string(::getpid()));
    bench::CommandLine commands(root / "data");
    const auto folder = commands.storage().valheim.profiles_dir / "p1/BepInEx/config";
    const auto file = folder / "bench.cfg";
    const auto bare = folder / "bare.cfg";
    const std::string text = plugin_file();
    fs::create_directories(folder);
    for (const auto& target : {file, bare}) std::ofstream(target, std::ios::binary) << text;

    int round = 0;
    std::string request;
    auto [save, write, copy_and_write] = bench::alternating_rounds<3>(
        kRounds,
        [&] {
            ++round;
            auto bytes = read_file(file);
            request = R"({"id":1,"cmd":"save_valheim_config","args":{"profileId":"p1","request":{"fileName":)"
                      R"("bench.cfg","mode":"structured","expectedHash":")" +
                      sha256_hex(*bytes) + R"(","values":[{"section":"Section 172","key":"Count4320","value":")" +
                      std::to_string(7 + round % 2) + R"("}]}}})";
        },
        {[&] { return commands.answer(request) > 0; },
         [&] {
             write_fsync_rename(bare, with_value(text, round));
             return true;
         },
         [&] {
             copy_fsync_rename(bare, fs::path(bare) += ".previous");
             write_fsync_rename(bare, with_value(text, round));
             return true;
         }});
    fs::remove_all(root);
    if (!save.ok()) {
        std::fprintf(stderr, "a save failed\n");
        return 1;
    }
    std::printf("save_valheim_config of one value, %d settings, %zu bytes: median %s\n", kSettings, text.size(),
                bench::in_ms(save).c_str());
    print_line("write + fsync + rename + folder fsync of the new bytes:", save, write);
    print_line("the same after a synced copy of the old file renamed over the previous copy:", save, copy_and_write);
    return 0;
}
