// Arbitrary bytes as the text files an inspection reads from a Kenshi folder. The first byte
// picks the file; the rest is its content, in a folder of this process.
//
//   0  RE_Kenshi's log: the version read from its first lines is a plain version word found in
//      the log, named with the log as its source
//   1  data/mods.cfg: one entry per line, in order, settled by the installed mods (matching
//      ignores ASCII case, the first position wins)

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/unicode.h"
#include "kenshi/discovery/kenshi_load_order.h"
#include "kenshi/discovery/kenshi_runtime.h"
#include "kenshi/profiles/mods_cfg_text.h"

namespace {

using namespace tallowbox;
namespace fs = std::filesystem;

// A digest no file here has, so only the log can tell the version.
constexpr std::string_view kNoDigest = "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";

const fs::path& folder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "tallowbox-kenshi-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(folder(), ignored);
        });
        fs::create_directories(fs::path(pattern) / "data");
        return fs::path(pattern);
    }();
    return path;
}

// A new file each time: overwriting one in place makes some file systems flush it on close.
void put(const fs::path& file, std::string_view text) {
    std::error_code ignored;
    fs::remove(file, ignored);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool is_version_word(std::string_view word) {
    if (word.empty()) return false;
    for (char c : word) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && c != '.' && c != '-') return false;
    }
    return true;
}

std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void re_kenshi_log(std::string_view text) {
    if (auto word = re_kenshi_version_in_line(text);
        word && (!is_version_word(*word) || text.find(*word) == std::string_view::npos)) {
        std::abort();
    }
    put(folder() / "RE_Kenshi_log.txt", text);
    auto signal = detect_re_kenshi_version(folder(), kNoDigest);
    if (!signal) return;
    if (signal->kind != "runtime-version" || signal->source != "RE_Kenshi_log.txt") std::abort();
    if (!is_version_word(signal->value) || text.find(signal->value) == std::string_view::npos) std::abort();
}

void load_order(std::string_view text) {
    put(folder() / "data" / "mods.cfg", text);
    auto inspection = inspect_kenshi_load_order(folder());
    if (!inspection) return;
    auto& entries = inspection->entries;
    bool any_malformed = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LoadOrderEntry& entry = entries[i];
        if (entry.position != i) std::abort();
        if (entry.state == LoadOrderEntryState::kResolved) std::abort();  // nothing is installed yet
        if (entry.state == LoadOrderEntryState::kUnknown &&
            (!entry.module_filename || !to_lower_ascii(*entry.module_filename).ends_with(".mod"))) {
            std::abort();
        }
        any_malformed = any_malformed || entry.state == LoadOrderEntryState::kMalformed;
    }
    if (any_malformed && inspection->status != LoadOrderStatus::kMalformed) std::abort();

    // Installs the mods the first unknown entries name, written in upper case.
    std::vector<InstalledMod> mods;
    for (const auto& entry : entries) {
        if (mods.size() == 2) break;
        // A comment line enables nothing.
        if (entry.state != LoadOrderEntryState::kUnknown || kenshi::is_mods_cfg_comment(*entry.module_filename)) {
            continue;
        }
        InstalledMod mod;
        mod.module_filename = upper_ascii(*entry.module_filename);
        mods.push_back(std::move(mod));
    }
    resolve_kenshi_load_order(entries, mods);
    for (const auto& mod : mods) {
        if (!mod.enabled || !mod.load_order_position) std::abort();
        const LoadOrderEntry& first = entries[*mod.load_order_position];
        if (first.state != LoadOrderEntryState::kResolved ||
            !equals_ignoring_ascii_case(*first.module_filename, mod.module_filename)) {
            std::abort();
        }
        for (std::size_t i = 0; i < *mod.load_order_position; ++i) {
            if (entries[i].module_filename &&
                equals_ignoring_ascii_case(*entries[i].module_filename, mod.module_filename)) {
                std::abort();
            }
        }
    }
}

constexpr void (*kFiles[])(std::string_view) = {re_kenshi_log, load_order};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kFiles[data[0] % std::size(kFiles)](std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
