#pragma once
// What a record names a file or folder by, so that nothing made after it can pass for it. The
// device and inode number alone do not do: ext4 hands a freed number to the next file or folder
// made, often in the same folder. So an identity also holds what a new inode never shares with the
// one before it under that number:
// - its birth time (statx STX_BTIME: ext4 with its default 256-byte inodes, btrfs, XFS, tmpfs);
// - its generation (FS_IOC_GETVERSION: ext4 draws a new random one for each inode, btrfs takes the
//   transaction that made it). Beside a birth time of the kernel's coarse clock (a tick of a few
//   milliseconds before Linux 6.13), it tells apart two inodes born in the same tick.
// A file system may keep only one of them (an ext4 of 128-byte inodes a generation, tmpfs a birth
// time, handing out numbers from a counter instead of reusing them) or neither (some network file
// systems): the identity then holds what there is, down to the number alone. On overlayfs the birth
// time is the layer's file's, so a file copied up from a lower layer is another file: a put-back
// then keeps both.
// A record of an earlier version holds the number alone. What it names was born before the record
// was last written, so that time bounds the birth of the one it names: one born later (a number
// handed on since) is not it, where the file system tells a birth time.
// A regular file's identity also holds its size and modification time, so one rewritten in place
// (same inode) is no longer the one recorded. Not its change time: a rename and a new link change
// that, and a record names a file before it is renamed into place or linked under a second name.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/files/folder_id.h"
#include "core/result.h"

namespace tallowbox {

struct TimeMark {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    auto operator<=>(const TimeMark&) const = default;
};

struct ContentMark {
    std::uint64_t size = 0;
    TimeMark modified;
    bool operator==(const ContentMark&) const = default;
};

struct EntryIdentity {
    FolderId node{};
    std::optional<TimeMark> born;
    std::optional<TimeMark> born_by;  // for a record of the number alone: when the record was written
    std::optional<std::uint32_t> generation;
    std::optional<ContentMark> content;  // a regular file's
    bool operator==(const EntryIdentity&) const = default;
};

// Whether what stands now is the one recorded: the same number, and the same of each further part
// the record holds (a part the record lacks is not asked).
bool is_recorded_one(const EntryIdentity& recorded, const EntryIdentity& now);

enum class Links { kNotFollowed, kFollowed };

// The identity of what stands at `path` (or what a link there leads to, when followed); none when
// nothing does. An error when it cannot be examined: then nobody can tell, and a caller deciding
// what to remove must not guess.
Result<std::optional<EntryIdentity>, std::error_code> entry_identity(const std::filesystem::path& path,
                                                                     Links links = Links::kNotFollowed);

// The identity, for a record about to name what stands at `path`; none when nothing does or it
// cannot be examined, which the record then names by nothing (a name it holds is then never taken for
// the one recorded).
std::optional<EntryIdentity> known_identity(const std::filesystem::path& path, Links links = Links::kNotFollowed);

// Whether `path` holds (itself, or through a link when followed) the one `recorded` names. Looks
// at the number first, so a walk over a folder of strangers costs one status look each.
Result<bool, std::error_code> holds_recorded(const std::filesystem::path& path, const EntryIdentity& recorded,
                                             Links links = Links::kNotFollowed);

// "device:inode", then ";born=<s>.<ns>", ";bornby=<s>.<ns>", ";gen=<n>" and
// ";size=<n>;modified=<s>.<ns>" for the parts it holds. A record of an earlier version holds
// "device:inode" alone.
std::string identity_text(const EntryIdentity& identity);
// None unless `text` is wholly such a text.
std::optional<EntryIdentity> identity_from_text(std::string_view text);

// For an identity a record of an earlier version read (the number alone): its birth bound by when
// that record, `record`, was last written. Others, and any where that time cannot be read, stay as
// they are.
void bound_birth_by_record(std::optional<EntryIdentity>& identity, const std::filesystem::path& record);

}  // namespace tallowbox
