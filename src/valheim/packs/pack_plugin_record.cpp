#include "valheim/packs/pack_plugin_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "core/text/utf8.h"
#include "json/json.h"
#include "valheim/packs/pack_plugins.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// Raised whenever read_assembly_plugins would read a file differently, so that older records go.
constexpr std::uint32_t kReadingRules = 1;
// A few hundred bytes per assembly; a library pack holds a few thousand.
constexpr std::uint64_t kRecordLimit = std::uint64_t{64} << 20;
// Coarser than any file system's time stamps (FAT keeps two seconds).
constexpr std::int64_t kSettledNanoseconds = 3'000'000'000;

// What tells one file content from another without reading it: a write changes the size or the
// times, a replacement the inode, and the change time cannot be set back.
struct FileStamp {
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds since 1970
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

struct RecordedAssembly {
    std::string path;  // relative to the plugins folder, with "/"
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::vector<PackPlugin> plugins;
    FileStamp stamp() const { return {inode, size, modified, changed}; }
    bool operator==(const RecordedAssembly&) const = default;
};

struct PluginRecord {
    std::uint32_t reading_rules = kReadingRules;
    std::vector<RecordedAssembly> assemblies;
};

constexpr auto json_record(json::Is<RecordedAssembly>) {
    using R = RecordedAssembly;
    return json::record<R>("RecordedAssembly", json::UnknownKeys::Ignore, json::field("path", &R::path),
                           json::field("inode", &R::inode), json::field("size", &R::size),
                           json::field("modified", &R::modified), json::field("changed", &R::changed),
                           json::field("plugins", &R::plugins));
}

constexpr auto json_record(json::Is<PluginRecord>) {
    using R = PluginRecord;
    return json::record<R>("PluginRecord", json::UnknownKeys::Ignore, json::field("readingRules", &R::reading_rules),
                           json::field("assemblies", &R::assemblies));
}

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::optional<FileStamp> stamp_of(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_size),
                     nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

std::map<std::string, RecordedAssembly> read_record(const fs::path& file) {
    std::map<std::string, RecordedAssembly> by_path;
    if (!is_plain_file(file)) return by_path;
    auto text = read_limited(file, kRecordLimit);
    if (!text) return by_path;
    auto record = json::read_text<PluginRecord>(*text);
    if (!record || record->reading_rules != kReadingRules) return by_path;
    for (auto& assembly : record->assemblies) by_path.emplace(assembly.path, std::move(assembly));
    return by_path;
}

// Reads through the record: a file whose stamp is as recorded is not read again. Keeps what this
// listing met, which is what the record holds next.
class RecordedReader {
public:
    RecordedReader(fs::path plugins, std::map<std::string, RecordedAssembly> earlier,
                   std::chrono::system_clock::time_point now)
        : plugins_(std::move(plugins)),
          earlier_(std::move(earlier)),
          settled_before_(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() -
                          kSettledNanoseconds) {}

    AssemblyPlugins read(const fs::path& file) {
        auto relative = utf8_lossy(file.lexically_relative(plugins_).generic_string());
        const auto before = stamp_of(file);
        if (!before) return read_assembly_plugins(file);
        if (auto found = earlier_.find(relative); found != earlier_.end() && found->second.stamp() == *before) {
            met_.push_back(found->second);
            return found->second.plugins;
        }
        auto plugins = read_assembly_plugins(file);
        // Only a reading of a file that stood still while it was read, and has for a while.
        if (plugins && stamp_of(file) == before && std::max(before->modified, before->changed) < settled_before_) {
            met_.push_back(
                {std::move(relative), before->inode, before->size, before->modified, before->changed, *plugins});
        }
        return plugins;
    }

    // The record as this listing leaves it; nothing when it is what was recorded already.
    std::optional<PluginRecord> changed_record() {
        std::sort(met_.begin(), met_.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        const bool same = met_.size() == earlier_.size() &&
                          std::equal(met_.begin(), met_.end(), earlier_.begin(),
                                     [](const auto& met, const auto& entry) { return met == entry.second; });
        if (same) return std::nullopt;
        return PluginRecord{kReadingRules, std::move(met_)};
    }

private:
    fs::path plugins_;
    std::map<std::string, RecordedAssembly> earlier_;
    std::int64_t settled_before_;
    std::vector<RecordedAssembly> met_;
};

}  // namespace

Result<std::vector<PackMod>> list_library_pack_plugins(const fs::path& pack,
                                                       std::chrono::system_clock::time_point now) {
    const auto record_file = pack / kPluginRecordFileName;
    RecordedReader reader(pack / "plugins", read_record(record_file), now);
    auto mods = list_pack_plugins(pack / "plugins", [&](const fs::path& file) { return reader.read(file); });
    if (!mods) return mods;
    if (auto record = reader.changed_record()) {
        json::Writer writer(json::Layout::Compact);
        json::write(writer, *record);
        if (!write_file_replacing(record_file, writer.take())) {
            log::warn(kValheimLog,
                      "The plugin names read from a pack could not be recorded; the next install reads them again.");
        }
    }
    return mods;
}

}  // namespace tallowbox::valheim
