#include "valheim/packs/pack_plugin_record.h"

#include <simdjson.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/files/file_steps.h"
#include "core/files/read_limited.h"
#include "core/logging.h"
#include "core/text/utf8.h"
#include "json/writer.h"
#include "valheim/packs/pack_plugins.h"
#include "valheim/valheim_log.h"

namespace tallowbox::valheim {
namespace {

namespace fs = std::filesystem;

// Raised whenever read_assembly_plugins would read a file differently or the record's layout
// changes, so that older records go.
constexpr std::uint64_t kReadingRules = 3;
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

// One assembly of the record, which holds each as an array (member names would be most of the
// file): ["path", inode, size, modified, changed, ["guid", "name", "version", ...]]. Refers into
// the parsed record.
struct RecordedAssembly {
    std::string_view path;  // relative to the plugins folder, with "/"
    FileStamp stamp;
    simdjson::dom::array plugins;  // the guid, name and version of each plugin in turn
    bool met = false;              // by this listing, with the stamp recorded
};

// A reading this listing made, for the next record.
struct FreshReading {
    std::string path;
    FileStamp stamp;
    std::vector<PackPlugin> plugins;
};

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::optional<FileStamp> stamp_of(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_size),
                     nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

std::optional<RecordedAssembly> recorded_assembly(simdjson::dom::element item) {
    simdjson::dom::array fields;
    if (item.get(fields) != simdjson::SUCCESS) return std::nullopt;
    RecordedAssembly assembly;
    auto field = fields.begin();
    const auto end = fields.end();
    auto take = [&](auto& value) {
        if (field == end) return false;
        const bool taken = (*field).get(value) == simdjson::SUCCESS;
        ++field;
        return taken;
    };
    if (!take(assembly.path) || !take(assembly.stamp.inode) || !take(assembly.stamp.size) ||
        !take(assembly.stamp.modified) || !take(assembly.stamp.changed) || !take(assembly.plugins) || field != end) {
        return std::nullopt;
    }
    std::size_t texts = 0;
    for (auto value : assembly.plugins) {
        if (!value.is_string()) return std::nullopt;
        ++texts;
    }
    if (texts % 3 != 0) return std::nullopt;
    return assembly;
}

// The assemblies of the record sorted by path; none when it is missing, not valid or of other
// reading rules, and the next record then replaces it whole.
std::vector<RecordedAssembly> read_record(const fs::path& file, simdjson::dom::parser& parser) {
    std::vector<RecordedAssembly> assemblies;
    if (!is_plain_file(file)) return assemblies;
    auto text = read_limited(file, kRecordLimit);
    if (!text) return assemblies;
    simdjson::dom::element root;
    std::uint64_t reading_rules = 0;
    simdjson::dom::array items;
    if (parser.parse(*text).get(root) != simdjson::SUCCESS ||
        root["readingRules"].get(reading_rules) != simdjson::SUCCESS || reading_rules != kReadingRules ||
        root["assemblies"].get(items) != simdjson::SUCCESS) {
        return assemblies;
    }
    for (auto item : items) {
        auto assembly = recorded_assembly(item);
        if (!assembly) return {};
        assemblies.push_back(*assembly);
    }
    std::sort(assemblies.begin(), assemblies.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return assemblies;
}

std::string_view text_of(simdjson::dom::element value) { return value.get_string().value_unsafe(); }

std::vector<PackPlugin> plugins_of(simdjson::dom::array recorded) {
    std::vector<PackPlugin> plugins;
    for (auto value = recorded.begin(); value != recorded.end();) {
        auto& plugin = plugins.emplace_back();
        plugin.guid = text_of(*value);
        plugin.name = text_of(*++value);
        plugin.version = text_of(*++value);
        ++value;
    }
    return plugins;
}

void write_assembly(json::Writer& writer, std::string_view path, const FileStamp& stamp) {
    writer.begin_array();
    writer.string(path);
    writer.unsigned_integer(stamp.inode);
    writer.unsigned_integer(stamp.size);
    writer.signed_integer(stamp.modified);
    writer.signed_integer(stamp.changed);
    writer.begin_array();
}

void end_assembly(json::Writer& writer) {
    writer.end_array();
    writer.end_array();
}

// Reads through the record: a file whose stamp is as recorded is not read again. Keeps what this
// listing met, which is what the record holds next.
class RecordedReader {
public:
    RecordedReader(fs::path plugins, const fs::path& record_file, RecentFiles recent,
                   std::chrono::system_clock::time_point now)
        : plugins_(std::move(plugins)),
          earlier_(read_record(record_file, parser_)),
          recent_(recent),
          settled_before_(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() -
                          kSettledNanoseconds) {}
    // The recorded assemblies refer into the parser's document.
    RecordedReader(const RecordedReader&) = delete;
    RecordedReader& operator=(const RecordedReader&) = delete;

    AssemblyPlugins read(const fs::path& file) {
        const auto before = stamp_of(file);
        if (!before) return read_assembly_plugins(file);
        auto relative = relative_path(file);
        const auto found = std::lower_bound(
            earlier_.begin(), earlier_.end(), relative,
            [](const RecordedAssembly& a, std::string_view path) { return a.path < path; });
        if (found != earlier_.end() && found->path == relative && found->stamp == *before) {
            if (!found->met) ++met_;
            found->met = true;
            return plugins_of(found->plugins);
        }
        auto plugins = read_assembly_plugins(file);
        // Only a whole reading of a file that stood still while it was read, and has for a while
        // where others may write it.
        const bool settled = recent_ == RecentFiles::kRecorded ||
                             std::max(before->modified, before->changed) < settled_before_;
        if (plugins && settled && stamp_of(file) == before) fresh_.push_back({std::move(relative), *before, *plugins});
        return plugins;
    }

    // The record as this listing leaves it, sorted by path; nothing when it is what was recorded.
    std::optional<std::string> changed_record() {
        if (fresh_.empty() && met_ == earlier_.size()) return std::nullopt;
        std::sort(fresh_.begin(), fresh_.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        json::Writer writer(json::Layout::Compact);
        writer.begin_object();
        writer.key("readingRules");
        writer.unsigned_integer(kReadingRules);
        writer.key("assemblies");
        writer.begin_array();
        auto fresh = fresh_.begin();
        auto write_fresh = [&] {
            write_assembly(writer, fresh->path, fresh->stamp);
            for (const auto& plugin : fresh->plugins) {
                writer.string(plugin.guid);
                writer.string(plugin.name);
                writer.string(plugin.version);
            }
            end_assembly(writer);
            ++fresh;
        };
        for (const auto& assembly : earlier_) {
            if (!assembly.met) continue;
            while (fresh != fresh_.end() && fresh->path < assembly.path) write_fresh();
            write_assembly(writer, assembly.path, assembly.stamp);
            for (auto value : assembly.plugins) writer.string(text_of(value));
            end_assembly(writer);
        }
        while (fresh != fresh_.end()) write_fresh();
        writer.end_array();
        writer.end_object();
        return writer.take();
    }

private:
    // The file's path below the plugins folder, which the listing gives it as a prefix.
    std::string relative_path(const fs::path& file) const {
        const auto& whole = file.native();
        const auto& base = plugins_.native();
        if (whole.size() > base.size() + 1 && whole.starts_with(base) && whole[base.size()] == '/') {
            return utf8_text(whole.substr(base.size() + 1));
        }
        return utf8_lossy(file.lexically_relative(plugins_).generic_string());
    }

    fs::path plugins_;
    simdjson::dom::parser parser_;
    std::vector<RecordedAssembly> earlier_;  // sorted by path
    std::size_t met_ = 0;
    std::vector<FreshReading> fresh_;
    RecentFiles recent_;
    std::int64_t settled_before_;
};

}  // namespace

Result<std::vector<PackMod>> list_library_pack_plugins(const fs::path& pack, RecentFiles recent,
                                                       std::chrono::system_clock::time_point now) {
    const auto record_file = pack / kPluginRecordFileName;
    RecordedReader reader(pack / "plugins", record_file, recent, now);
    auto mods = list_pack_plugins(pack / "plugins", [&](const fs::path& file) { return reader.read(file); });
    if (!mods) return mods;
    if (auto record = reader.changed_record()) {
        if (!write_file_replacing(record_file, *record)) {
            log::warn(kValheimLog,
                      "The plugin names read from a pack could not be recorded; the next install reads them again.");
        }
    }
    return mods;
}

}  // namespace tallowbox::valheim
