#include "core/files/entry_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/files/fs_error.h"
#include "core/hashing.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileSystemKey = ";fs=";
constexpr std::string_view kRenumberedKey = ";renumbered";
constexpr std::string_view kBornKey = ";born=";
constexpr std::string_view kBornByKey = ";bornby=";
constexpr std::string_view kGenerationKey = ";gen=";
constexpr std::string_view kSizeKey = ";size=";
constexpr std::string_view kModifiedKey = ";modified=";
constexpr std::string_view kFingerprintKey = ";content=";
constexpr std::size_t kNanosecondDigits = 9;
constexpr std::size_t kFileSystemDigits = 16;
constexpr std::size_t kFingerprintDigits = 64;

// What a fingerprint is taken of, where numbers do not last.
enum class Fingerprint { kNone, kContent };

// One entry of a tree, as its fingerprint lists it.
struct TreeLine {
    std::string relative;
    std::string facts;
};

// Lists the tree below `root` (links not followed) into `lines`: each entry's path within it and
// its type, a file's or link's size and modification time as the drive reports them.
Result<void, std::error_code> list_tree(const fs::path& root, const std::string& prefix, std::vector<TreeLine>& lines) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(root.c_str()), &::closedir);
    if (!listing) return fail(last_error());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    for (const auto& name : names) {
        const auto path = root / name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return fail(last_error());
        const auto relative = prefix + name;
        if (S_ISDIR(info.st_mode)) {
            lines.push_back({relative, "folder"});
            if (auto below = list_tree(path, relative + "/", lines); !below) return below;
            continue;
        }
        lines.push_back({relative, std::string(S_ISREG(info.st_mode) ? "file " : "other ") +
                                       std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                                       std::to_string(info.st_mtim.tv_nsec)});
    }
    return {};
}

// A folder's fingerprint: its tree's lines, sorted, hashed; a file's: its bytes hashed.
Result<std::string, std::error_code> fingerprint_of(const fs::path& path, NodeType type) {
    if (type == NodeType::kRegular) return sha256_file_hex(path);
    std::vector<TreeLine> lines;
    if (auto listed = list_tree(path, "", lines); !listed) return fail(listed.error());
    std::ranges::sort(lines, {}, &TreeLine::relative);
    std::string text = "tree\n";
    for (const auto& line : lines) text += line.relative + '\0' + line.facts + '\n';
    return sha256_hex(text);
}

bool gone_meanwhile(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// What stands at `path` as the file system reading tells it; with kContent, a file's or folder's
// fingerprint too where numbers do not last.
Result<std::optional<EntryIdentity>, std::error_code> read_identity(const fs::path& path, Links links,
                                                                    Fingerprint fingerprint) {
    const auto& reading = file_system_reading();
    auto looked = reading.look(path, links);
    if (!looked) return fail(looked.error());
    if (!*looked) return std::optional<EntryIdentity>{};
    const auto& seen = **looked;
    EntryIdentity identity;
    identity.node = {seen.device, seen.inode};
    identity.born = seen.born;
    // A link's own file system is not what statfs follows it to: it is named by its number alone.
    if (seen.type == NodeType::kOther) return std::optional<EntryIdentity>{identity};
    const auto lasting = reading.lasting(path);
    identity.file_system = lasting.id;
    identity.renumbered = !lasting.numbers_last;
    if (seen.type == NodeType::kRegular) identity.content = ContentMark{seen.size, seen.modified};
    auto generation = reading.generation(path, links, seen);
    if (!generation) {
        if (gone_meanwhile(generation.error())) return std::optional<EntryIdentity>{};
        return fail(generation.error());
    }
    identity.generation = *generation;
    if (identity.renumbered && fingerprint == Fingerprint::kContent) {
        auto taken = fingerprint_of(path, seen.type);
        if (!taken) {
            if (gone_meanwhile(taken.error())) return std::optional<EntryIdentity>{};
            return fail(taken.error());
        }
        identity.fingerprint = std::move(taken).value();
    }
    return std::optional<EntryIdentity>{identity};
}

bool is_lower_hex(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string time_text(TimeMark time) {
    char nanoseconds[kNanosecondDigits + 1];
    std::snprintf(nanoseconds, sizeof nanoseconds, "%09u", static_cast<unsigned>(time.nanoseconds));
    return std::to_string(time.seconds) + "." + nanoseconds;
}

// Reads the text of one identity from its start, each part taken off as it is read.
struct IdentityReader {
    std::string_view rest;
    bool good = true;

    template <typename Number>
    Number number(char end) {
        Number value{};
        const auto stop = rest.find(end);
        const auto field = rest.substr(0, stop);
        auto [past, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (field.empty() || error != std::errc() || past != field.data() + field.size()) good = false;
        rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop);
        return value;
    }
    bool take(std::string_view key) {
        if (!rest.starts_with(key)) return false;
        rest.remove_prefix(key.size());
        return true;
    }
    std::string hex(std::size_t digits) {
        const auto field = rest.substr(0, digits);
        if (field.size() != digits || !is_lower_hex(field)) good = false;
        rest.remove_prefix(field.size());
        return std::string(field);
    }
    TimeMark time() {
        TimeMark read;
        read.seconds = number<std::int64_t>('.');
        if (!take(".") || rest.size() < kNanosecondDigits) {
            good = false;
            return read;
        }
        const auto digits = rest.substr(0, kNanosecondDigits);
        auto [past, error] = std::from_chars(digits.data(), digits.data() + digits.size(), read.nanoseconds);
        if (error != std::errc() || past != digits.data() + digits.size()) good = false;
        rest.remove_prefix(kNanosecondDigits);
        return read;
    }
};

}  // namespace

bool is_recorded_one(const EntryIdentity& recorded, const EntryIdentity& now) {
    if (recorded.renumbered) {
        if (recorded.fingerprint) return now.renumbered && now.fingerprint == recorded.fingerprint;
        return now.renumbered;
    }
    if (recorded.file_system) {
        if (now.file_system != recorded.file_system || now.node.inode != recorded.node.inode) return false;
    } else if (recorded.node != now.node) {
        // A record of the version before, told under another device number by what no other file
        // system shares.
        if (!recorded.born || !recorded.generation || now.node.inode != recorded.node.inode) return false;
    }
    if (recorded.born && recorded.born != now.born) return false;
    if (recorded.born_by && now.born && *now.born > *recorded.born_by) return false;
    if (recorded.generation && recorded.generation != now.generation) return false;
    return !recorded.content || recorded.content == now.content;
}

bool told_by_path(const EntryIdentity& identity) { return identity.renumbered && !identity.fingerprint; }

Result<std::optional<EntryIdentity>, std::error_code> entry_identity(const fs::path& path, Links links) {
    return read_identity(path, links, Fingerprint::kContent);
}

std::optional<EntryIdentity> known_identity(const fs::path& path, Links links) {
    auto identity = entry_identity(path, links);
    return identity ? *identity : std::nullopt;
}

std::optional<EntryIdentity> place_identity(const fs::path& path) {
    auto identity = read_identity(path, Links::kFollowed, Fingerprint::kNone);
    return identity ? *identity : std::nullopt;
}

Result<bool, std::error_code> holds_recorded(const fs::path& path, const EntryIdentity& recorded, Links links) {
    auto looked = file_system_reading().look(path, links);
    if (!looked) return fail(looked.error());
    if (!*looked) return false;
    // The number first, where it tells: a walk over a folder of strangers costs one look each.
    const bool by_number = !recorded.renumbered;
    if (by_number && (*looked)->inode != recorded.node.inode) return false;
    auto now = read_identity(path, links, recorded.fingerprint ? Fingerprint::kContent : Fingerprint::kNone);
    if (!now) return fail(now.error());
    return *now && is_recorded_one(recorded, **now);
}

std::string identity_text(const EntryIdentity& identity) {
    std::string text = folder_id_text(identity.node);
    if (identity.file_system) text += std::string(kFileSystemKey) + hex16(*identity.file_system);
    if (identity.renumbered) text += kRenumberedKey;
    if (identity.born) text += std::string(kBornKey) + time_text(*identity.born);
    if (identity.born_by) text += std::string(kBornByKey) + time_text(*identity.born_by);
    if (identity.generation) text += std::string(kGenerationKey) + std::to_string(*identity.generation);
    if (identity.content) {
        text += std::string(kSizeKey) + std::to_string(identity.content->size);
        text += std::string(kModifiedKey) + time_text(identity.content->modified);
    }
    if (identity.fingerprint) text += std::string(kFingerprintKey) + *identity.fingerprint;
    return text;
}

std::optional<EntryIdentity> identity_from_text(std::string_view text) {
    IdentityReader in{text};
    EntryIdentity identity;
    identity.node.device = static_cast<dev_t>(in.number<std::uint64_t>(':'));
    if (!in.take(":")) return std::nullopt;
    identity.node.inode = static_cast<ino_t>(in.number<std::uint64_t>(';'));
    if (in.take(kFileSystemKey)) {
        const auto digits = in.hex(kFileSystemDigits);
        std::uint64_t id = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), id, 16);
        identity.file_system = id;
    }
    identity.renumbered = in.take(kRenumberedKey);
    if (in.take(kBornKey)) identity.born = in.time();
    if (in.take(kBornByKey)) identity.born_by = in.time();
    if (in.take(kGenerationKey)) identity.generation = in.number<std::uint32_t>(';');
    if (in.take(kSizeKey)) {
        ContentMark content;
        content.size = in.number<std::uint64_t>(';');
        if (!in.take(kModifiedKey)) return std::nullopt;
        content.modified = in.time();
        identity.content = content;
    }
    if (in.take(kFingerprintKey)) {
        identity.fingerprint = in.hex(kFingerprintDigits);
        if (!identity.renumbered) return std::nullopt;
    }
    if (!in.good || !in.rest.empty()) return std::nullopt;
    return identity;
}

void bound_birth_by_record(std::optional<EntryIdentity>& identity, const fs::path& record) {
    if (!identity || identity->file_system || identity->renumbered || identity->born || identity->born_by ||
        identity->generation || identity->content) {
        return;
    }
    struct statx info {};
    if (::statx(AT_FDCWD, record.c_str(), AT_STATX_SYNC_AS_STAT, STATX_MTIME, &info) != 0) return;
    if ((info.stx_mask & STATX_MTIME) != 0) identity->born_by = TimeMark{info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec};
}

}  // namespace tallowbox
