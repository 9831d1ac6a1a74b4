#include "core/files/entry_identity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "core/files/fs_error.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBornKey = ";born=";
constexpr std::string_view kBornByKey = ";bornby=";
constexpr std::string_view kGenerationKey = ";gen=";
constexpr std::string_view kSizeKey = ";size=";
constexpr std::string_view kModifiedKey = ";modified=";
constexpr std::size_t kNanosecondDigits = 9;

bool nothing_there(int error) { return error == ENOENT || error == ENOTDIR; }

// Errors that say the file system keeps no generation.
bool no_generation_kept(int error) {
    return error == ENOTTY || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

TimeMark time_mark(const statx_timestamp& time) { return {time.tv_sec, time.tv_nsec}; }

// The generation of the folder or regular file at `path`, opened without following a link there
// unless asked; `node` is what the status look found, so another thing put there meanwhile is
// never taken for it. None where the file system keeps none.
Result<std::optional<std::uint32_t>, std::error_code> generation_of(const fs::path& path, Links links, bool folder,
                                                                    FolderId node) {
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (folder ? O_DIRECTORY : 0);
    if (links == Links::kNotFollowed) flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return fail(last_error());
    struct stat opened {};
    int generation = 0;
    const bool same = ::fstat(fd, &opened) == 0 && FolderId{opened.st_dev, opened.st_ino} == node;
    const int asked = same ? ::ioctl(fd, FS_IOC_GETVERSION, &generation) : 0;
    const int error = errno;
    ::close(fd);
    if (!same) return fail(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (asked != 0) {
        if (no_generation_kept(error)) return std::optional<std::uint32_t>{};
        return fail(std::error_code(error, std::generic_category()));
    }
    return std::optional<std::uint32_t>{static_cast<std::uint32_t>(generation)};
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
    if (recorded.node != now.node) return false;
    if (recorded.born && recorded.born != now.born) return false;
    if (recorded.born_by && now.born && *now.born > *recorded.born_by) return false;
    if (recorded.generation && recorded.generation != now.generation) return false;
    return !recorded.content || recorded.content == now.content;
}

Result<std::optional<EntryIdentity>, std::error_code> entry_identity(const fs::path& path, Links links) {
    struct statx info {};
    const int flags = AT_STATX_SYNC_AS_STAT | (links == Links::kNotFollowed ? AT_SYMLINK_NOFOLLOW : 0);
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        if (nothing_there(errno)) return std::optional<EntryIdentity>{};
        return fail(last_error());
    }
    EntryIdentity identity;
    identity.node = {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
    if ((info.stx_mask & STATX_BTIME) != 0) identity.born = time_mark(info.stx_btime);
    const bool folder = S_ISDIR(info.stx_mode);
    if (S_ISREG(info.stx_mode)) identity.content = ContentMark{info.stx_size, time_mark(info.stx_mtime)};
    if (folder || S_ISREG(info.stx_mode)) {
        auto generation = generation_of(path, links, folder, identity.node);
        if (!generation) {
            if (nothing_there(generation.error().value())) return std::optional<EntryIdentity>{};
            return fail(generation.error());
        }
        identity.generation = *generation;
    }
    return std::optional<EntryIdentity>{identity};
}

std::optional<EntryIdentity> known_identity(const fs::path& path, Links links) {
    auto identity = entry_identity(path, links);
    return identity ? *identity : std::nullopt;
}

Result<bool, std::error_code> holds_recorded(const fs::path& path, const EntryIdentity& recorded, Links links) {
    struct stat info {};
    const int looked = links == Links::kNotFollowed ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
    if (looked != 0) {
        if (nothing_there(errno)) return false;
        return fail(last_error());
    }
    if (FolderId{info.st_dev, info.st_ino} != recorded.node) return false;
    auto now = entry_identity(path, links);
    if (!now) return fail(now.error());
    return *now && is_recorded_one(recorded, **now);
}

std::string identity_text(const EntryIdentity& identity) {
    std::string text = folder_id_text(identity.node);
    if (identity.born) text += std::string(kBornKey) + time_text(*identity.born);
    if (identity.born_by) text += std::string(kBornByKey) + time_text(*identity.born_by);
    if (identity.generation) text += std::string(kGenerationKey) + std::to_string(*identity.generation);
    if (identity.content) {
        text += std::string(kSizeKey) + std::to_string(identity.content->size);
        text += std::string(kModifiedKey) + time_text(identity.content->modified);
    }
    return text;
}

std::optional<EntryIdentity> identity_from_text(std::string_view text) {
    IdentityReader in{text};
    EntryIdentity identity;
    identity.node.device = static_cast<dev_t>(in.number<std::uint64_t>(':'));
    if (!in.take(":")) return std::nullopt;
    identity.node.inode = static_cast<ino_t>(in.number<std::uint64_t>(';'));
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
    if (!in.good || !in.rest.empty()) return std::nullopt;
    return identity;
}

void bound_birth_by_record(std::optional<EntryIdentity>& identity, const fs::path& record) {
    if (!identity || identity->born || identity->born_by || identity->generation || identity->content) return;
    struct statx info {};
    if (::statx(AT_FDCWD, record.c_str(), AT_STATX_SYNC_AS_STAT, STATX_MTIME, &info) != 0) return;
    if ((info.stx_mask & STATX_MTIME) != 0) identity->born_by = time_mark(info.stx_mtime);
}

}  // namespace tallowbox
