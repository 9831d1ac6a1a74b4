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
#include "core/jobs_in_order.h"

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
constexpr std::string_view kInCopiesKey = ";copies=";
constexpr std::size_t kNanosecondDigits = 9;
constexpr std::size_t kFileSystemDigits = 16;
constexpr std::size_t kFingerprintDigits = 64;

// The files of a folder's tree are read on this many threads for the fingerprint a whole copy
// keeps: a mod is thousands of files, and the digest of one thread takes longer than their copy.
constexpr std::size_t kDigestThreads = 4;

// What fingerprints an identity takes: none; of the content where numbers do not last; and, for what
// must be told in a whole copy of its folder too, of the bytes wherever it is.
enum class Fingerprint { kNone, kContent, kContentAndCopies };

// What a folder's fingerprint tells of each file: its modification time as the drive reports it
// (content, where numbers do not last), or its bytes (what a whole copy keeps).
enum class FileFacts { kTimes, kBytes };

// One entry of a folder's tree: its path within the tree, and its status.
struct TreeEntry {
    std::string relative;
    fs::path path;
    struct stat info {};
};

// Lists the tree below `root` (links not followed) into `entries`.
Result<void, std::error_code> list_tree(const fs::path& root, const std::string& prefix,
                                        std::vector<TreeEntry>& entries) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(root.c_str()), &::closedir);
    if (!listing) return fail(last_error());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    for (const auto& name : names) {
        TreeEntry entry{prefix + name, root / name};
        if (::lstat(entry.path.c_str(), &entry.info) != 0) return fail(last_error());
        const bool folder = S_ISDIR(entry.info.st_mode);
        entries.push_back(entry);
        if (!folder) continue;
        if (auto below = list_tree(entry.path, entry.relative + "/", entries); !below) return below;
    }
    return {};
}

// The SHA-256 of each regular file's bytes among `entries` (empty for the others), the files read on
// a few threads; the failure of the first in their order that could not be read.
Result<std::vector<std::string>, std::error_code> file_digests(const std::vector<TreeEntry>& entries) {
    std::vector<std::string> digests(entries.size());
    std::vector<std::error_code> errors(entries.size());
    const auto failed = run_jobs_in_order(entries.size(), kDigestThreads, [&](std::size_t i) {
        if (!S_ISREG(entries[i].info.st_mode)) return true;
        auto digest = sha256_file_hex(entries[i].path);
        if (!digest) {
            errors[i] = digest.error();
            return false;
        }
        digests[i] = std::move(digest).value();
        return true;
    });
    if (failed) return fail(errors[*failed]);
    return digests;
}

// A tree's fingerprint, of its entries sorted by their paths: a line for each, hashed, headed by what
// the lines tell (so one kind is never taken for the other). A line holds the entry's path within the
// tree and its type, and a file's or link's size and facts: its time, or its bytes' digest (a
// link's target's).
Result<std::string, std::error_code> tree_fingerprint(const std::vector<TreeEntry>& entries, FileFacts facts) {
    std::vector<std::string> digests;
    if (facts == FileFacts::kBytes) {
        auto read = file_digests(entries);
        if (!read) return fail(read.error());
        digests = std::move(read).value();
    }
    std::string text = facts == FileFacts::kTimes ? "tree\n" : "tree of bytes\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [relative, path, info] = entries[i];
        text += relative + '\0';
        if (S_ISDIR(info.st_mode)) {
            text += "folder\n";
            continue;
        }
        text += std::string(S_ISREG(info.st_mode) ? "file " : "other ") + std::to_string(info.st_size) + " ";
        if (facts == FileFacts::kTimes) {
            text += std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        } else if (S_ISREG(info.st_mode)) {
            text += digests[i];
        } else {
            std::error_code error;
            auto target = S_ISLNK(info.st_mode) ? fs::read_symlink(path, error) : fs::path();
            if (error) return fail(error);
            text += sha256_hex(target.native());
        }
        text += '\n';
    }
    return sha256_hex(text);
}

// The fingerprints of what stands at `path`, one for each of `asked`: a file's is its bytes' digest
// whatever is asked, read once; a folder's its tree's, listed once for all.
Result<std::vector<std::string>, std::error_code> fingerprints_of(const fs::path& path, NodeType type,
                                                                  const std::vector<FileFacts>& asked) {
    if (type == NodeType::kRegular) {
        auto bytes = sha256_file_hex(path);
        if (!bytes) return fail(bytes.error());
        return std::vector<std::string>(asked.size(), *bytes);
    }
    std::vector<TreeEntry> entries;
    if (auto listed = list_tree(path, "", entries); !listed) return fail(listed.error());
    std::ranges::sort(entries, {}, &TreeEntry::relative);
    std::vector<std::string> taken;
    for (const auto facts : asked) {
        auto fingerprint = tree_fingerprint(entries, facts);
        if (!fingerprint) return fail(fingerprint.error());
        taken.push_back(std::move(fingerprint).value());
    }
    return taken;
}

bool gone_meanwhile(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

// What stands at `path` as the file system reading tells it, with the fingerprints `fingerprint` asks.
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
    if (!lasting.numbers_last)
        identity.kind = fingerprint == Fingerprint::kNone ? IdentityKind::kPlace : IdentityKind::kContent;
    if (seen.type == NodeType::kRegular) identity.content = ContentMark{seen.size, seen.modified};
    auto generation = reading.generation(path, links, seen);
    if (!generation) {
        if (gone_meanwhile(generation.error())) return std::optional<EntryIdentity>{};
        return fail(generation.error());
    }
    identity.generation = *generation;
    // The one a copy keeps is taken of a file whose content fingerprint is its bytes' already too (they
    // are read once): a copy on a drive whose numbers last has no content fingerprint to compare.
    const bool by_content = identity.kind == IdentityKind::kContent;
    const bool in_copies = fingerprint == Fingerprint::kContentAndCopies;
    std::vector<FileFacts> asked;
    if (by_content) asked.push_back(FileFacts::kTimes);
    if (in_copies) asked.push_back(FileFacts::kBytes);
    if (asked.empty()) return std::optional<EntryIdentity>{identity};
    auto taken = fingerprints_of(path, seen.type, asked);
    if (!taken) {
        if (gone_meanwhile(taken.error())) return std::optional<EntryIdentity>{};
        return fail(taken.error());
    }
    if (by_content) identity.fingerprint = taken->front();
    if (in_copies) identity.in_copies = taken->back();
    return std::optional<EntryIdentity>{identity};
}

// Whether what stands at `path` is a whole copy of the one `recorded` names, as its fingerprint in
// copies tells: of the same type (a file's digest is never compared with a folder's).
Result<bool, std::error_code> is_copy_of(const fs::path& path, Links links, const EntryIdentity& recorded) {
    auto looked = file_system_reading().look(path, links);
    if (!looked) return fail(looked.error());
    if (!*looked || (*looked)->type == NodeType::kOther) return false;
    if (((*looked)->type == NodeType::kRegular) != recorded.content.has_value()) return false;
    auto taken = fingerprints_of(path, (*looked)->type, {FileFacts::kBytes});
    if (!taken) {
        if (gone_meanwhile(taken.error())) return false;
        return fail(taken.error());
    }
    return taken->front() == *recorded.in_copies;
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

std::optional<fs::path> plain_absolute_folder(const fs::path& path) {
    std::error_code error;
    auto absolute = fs::absolute(path, error).lexically_normal();
    if (error) return std::nullopt;
    while (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
    return absolute;
}

bool is_recorded_one(const EntryIdentity& recorded, const EntryIdentity& now) {
    switch (recorded.kind) {
        case IdentityKind::kPlace: return false;
        case IdentityKind::kContent:
            return now.kind == IdentityKind::kContent && now.fingerprint == recorded.fingerprint;
        case IdentityKind::kLasting: break;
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

Result<std::optional<EntryIdentity>, std::error_code> entry_identity(const fs::path& path, Links links) {
    return read_identity(path, links, Fingerprint::kContent);
}

std::optional<EntryIdentity> known_identity(const fs::path& path, Links links) {
    auto identity = entry_identity(path, links);
    return identity ? *identity : std::nullopt;
}

Result<std::optional<EntryIdentity>, std::error_code> identity_told_in_copies(const fs::path& path) {
    return read_identity(path, Links::kNotFollowed, Fingerprint::kContentAndCopies);
}

std::optional<EntryIdentity> place_identity(const fs::path& path) {
    auto identity = read_identity(path, Links::kFollowed, Fingerprint::kNone);
    return identity ? *identity : std::nullopt;
}

Result<bool, std::error_code> holds_recorded(const fs::path& path, const EntryIdentity& recorded, Links links) {
    if (recorded.kind == IdentityKind::kPlace) return false;
    auto looked = file_system_reading().look(path, links);
    if (!looked) return fail(looked.error());
    if (!*looked) return false;
    // The number first, where it tells: a walk over a folder of strangers costs one look each.
    const bool by_content = recorded.kind == IdentityKind::kContent;
    if (by_content || (*looked)->inode == recorded.node.inode) {
        auto now = read_identity(path, links, by_content ? Fingerprint::kContent : Fingerprint::kNone);
        if (!now) return fail(now.error());
        if (*now && is_recorded_one(recorded, **now)) return true;
    }
    if (!recorded.in_copies) return false;
    return is_copy_of(path, links, recorded);
}

Result<bool, std::error_code> is_recorded_folder(const fs::path& folder, const fs::path& recorded_path,
                                                 const EntryIdentity& recorded) {
    if (recorded.kind != IdentityKind::kPlace) return holds_recorded(folder, recorded, Links::kFollowed);
    const auto plain = plain_absolute_folder(folder);
    if (!plain || plain != plain_absolute_folder(recorded_path)) return false;
    const auto& reading = file_system_reading();
    auto looked = reading.look(folder, Links::kFollowed);
    if (!looked) return fail(looked.error());
    return *looked && (*looked)->type == NodeType::kFolder && !reading.lasting(folder).numbers_last;
}

std::string identity_text(const EntryIdentity& identity) {
    std::string text = folder_id_text(identity.node);
    if (identity.file_system) text += std::string(kFileSystemKey) + hex16(*identity.file_system);
    if (identity.kind != IdentityKind::kLasting) text += kRenumberedKey;
    if (identity.born) text += std::string(kBornKey) + time_text(*identity.born);
    if (identity.born_by) text += std::string(kBornByKey) + time_text(*identity.born_by);
    if (identity.generation) text += std::string(kGenerationKey) + std::to_string(*identity.generation);
    if (identity.content) {
        text += std::string(kSizeKey) + std::to_string(identity.content->size);
        text += std::string(kModifiedKey) + time_text(identity.content->modified);
    }
    if (identity.kind == IdentityKind::kContent) text += std::string(kFingerprintKey) + identity.fingerprint;
    if (identity.in_copies) text += std::string(kInCopiesKey) + *identity.in_copies;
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
    const bool renumbered = in.take(kRenumberedKey);
    if (renumbered) identity.kind = IdentityKind::kPlace;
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
        if (!renumbered) return std::nullopt;
        identity.kind = IdentityKind::kContent;
    }
    if (in.take(kInCopiesKey)) {
        identity.in_copies = in.hex(kFingerprintDigits);
        if (identity.kind == IdentityKind::kPlace) return std::nullopt;
    }
    if (!in.good || !in.rest.empty()) return std::nullopt;
    return identity;
}

void bound_birth_by_record(std::optional<EntryIdentity>& identity, const fs::path& record) {
    if (!identity || identity->file_system || identity->kind != IdentityKind::kLasting || identity->born ||
        identity->born_by || identity->generation || identity->content) {
        return;
    }
    struct statx info {};
    if (::statx(AT_FDCWD, record.c_str(), AT_STATX_SYNC_AS_STAT, STATX_MTIME, &info) != 0) return;
    if ((info.stx_mask & STATX_MTIME) != 0) identity->born_by = TimeMark{info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec};
}

}  // namespace tallowbox
