#pragma once
// What a record names a file or folder by, so that nothing made after it can pass for it, and so
// that what it names is still told after the drive is mounted again. The device and inode number
// alone do not do:
// - ext4 hands a freed number to the next file or folder made, often in the same folder. So an
//   identity also holds what a new inode never shares with the one before it under that number: its
//   birth time (statx STX_BTIME: ext4 with its default 256-byte inodes, btrfs, XFS, tmpfs) and its
//   generation (FS_IOC_GETVERSION: ext4 draws a new random one for each inode, btrfs takes the
//   transaction that made it). Beside a birth time of the kernel's coarse clock (a tick of a few
//   milliseconds before Linux 6.13), it tells apart two inodes born in the same tick. A file system
//   may keep only one of them (an ext4 of 128-byte inodes a generation, tmpfs a birth time) or
//   neither: the identity then holds what there is. On overlayfs the birth time is the layer's
//   file's, so a file copied up from a lower layer is another file: a put-back then keeps both.
// - A boot, or a drive plugged in again, may number the device anew (a USB disk, a loop device,
//   every btrfs and FUSE mount, which draw from one pool in the order things are mounted). So the
//   file system is named by its own id where that is taken from the drive (statfs f_fsid: ext2/3/4
//   and btrfs take it from their UUID), and the device number is then not asked. XFS and F2FS
//   derive that id from the device number itself, so there the identity holds no file system id,
//   and one recorded under another device number is told by its birth time and generation with the
//   inode number, as for a record of the version before (below).
// - FAT and exFAT (the kernel's drivers and FUSE's) make inode numbers up at each mount and keep no
//   birth time or generation; ntfs-3g keeps neither either, and FUSE says nothing of its driver. On
//   a file system not known to keep its numbers (core/files/file_system_reading.h), content decides:
//   a file is the one recorded when it holds exactly the bytes it held (then nothing is lost either
//   way), a folder when its tree (names, sizes and modification times as the drive reports them) is
//   the one taken when it was recorded. A folder a change works in (a game or mods folder), whose
//   tree changes beside the change, is named there by where it is (place_identity).
// - A copy of a folder made elsewhere (Steam moving a game to another library copies it, then removes
//   the first) has new numbers and, unless the copy kept them, new modification times. Where a record
//   must tell what it made in such a copy too, it takes a fingerprint a whole copy keeps: the bytes of
//   a file, of each file of a folder's tree (identity_told_in_copies).
// Which of these an identity is, its kind says (IdentityKind), and the routines below ask each kind
// only what it can answer: a place is asked only at the path recorded (is_recorded_folder).
// A record of an earlier version holds the device and inode number without a file system id. What it
// names was born before the record was last written, so that time bounds the birth of the one it
// names: one born later (a number handed on since) is not it, where the file system tells a birth
// time. Where an identity without a file system id holds a birth time and a generation, those with
// the inode number tell the one it names under another device number too: no other file system has
// one of that number born in that nanosecond with that generation. One that holds less is told by
// its device number, and waits after a renumbering, keeping everything, unless the change's own
// files, found by their identities, show where its folder is.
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

#include "core/files/file_system_reading.h"
#include "core/files/folder_id.h"
#include "core/result.h"

namespace tallowbox {

struct ContentMark {
    std::uint64_t size = 0;
    TimeMark modified;
    bool operator==(const ContentMark&) const = default;
};

// How an identity tells the one it names.
enum class IdentityKind {
    // By the file system's own numbers: the one recorded wherever it went on that drive, renamed or
    // the drive mounted again.
    kLasting,
    // Where numbers do not last: by a fingerprint of what it holds (a file's bytes, a folder's tree),
    // wherever it is.
    kContent,
    // Where numbers do not last, a folder a change works in, whose tree changes beside the change:
    // by the path it was recorded at, and only there.
    kPlace,
};

struct EntryIdentity {
    IdentityKind kind = IdentityKind::kLasting;
    FolderId node{};
    std::optional<TimeMark> born;
    std::optional<TimeMark> born_by;  // for a record of the number alone: when the record was written
    std::optional<std::uint32_t> generation;
    std::optional<ContentMark> content;        // a regular file's
    std::optional<std::uint64_t> file_system;  // its lasting id; the device number is then not asked
    // kContent's: the SHA-256 of a file's bytes, or of a folder's tree.
    std::string fingerprint;
    // Where the record took it: the SHA-256 of a file's bytes, or of its folder's tree with each
    // file's bytes, which a whole copy of it keeps. Such a copy then counts as the one recorded.
    std::optional<std::string> in_copies;
    bool operator==(const EntryIdentity&) const = default;
};

// Whether what stands now is the one recorded: the same number on the same file system, and the same
// of each further part the record holds (a part the record lacks is not asked); where numbers do not
// last, the same fingerprint. Never for a place, which only is_recorded_folder asks, at its path.
bool is_recorded_one(const EntryIdentity& recorded, const EntryIdentity& now);

// The identity of what stands at `path` (or what a link there leads to, when followed); none when
// nothing does. An error when it cannot be examined: then nobody can tell, and a caller deciding
// what to remove must not guess.
Result<std::optional<EntryIdentity>, std::error_code> entry_identity(const std::filesystem::path& path,
                                                                     Links links = Links::kNotFollowed);

// The identity, for a record about to name what stands at `path`; none when nothing does or it
// cannot be examined, which the record then names by nothing (a name it holds is then never taken for
// the one recorded).
std::optional<EntryIdentity> known_identity(const std::filesystem::path& path, Links links = Links::kNotFollowed);

// entry_identity with the fingerprint a whole copy keeps (`in_copies`), for what a change made and
// must tell again in a copy of its folder. It reads every byte: for what the change has just written.
Result<std::optional<EntryIdentity>, std::error_code> identity_told_in_copies(const std::filesystem::path& path);

// The identity of the folder a change works in (a game, data or mods folder), links followed: as
// known_identity, but where numbers do not last, named by where it is (kPlace) rather than by its
// tree, which others change meanwhile.
std::optional<EntryIdentity> place_identity(const std::filesystem::path& path);

// Whether `path` holds (itself, or through a link when followed) the one `recorded` names, or a whole
// copy of it where the record can tell one. Looks at the number first, so a walk over a folder of
// strangers costs one status look each where no copy is told. Never a place: see is_recorded_folder.
Result<bool, std::error_code> holds_recorded(const std::filesystem::path& path, const EntryIdentity& recorded,
                                             Links links = Links::kNotFollowed);

// `path` made absolute and plain ("." and ".." resolved, no trailing separator), as records name the
// folders they work in, so two spellings of one path compare equal.
std::optional<std::filesystem::path> plain_absolute_folder(const std::filesystem::path& path);

// Whether `folder` (links followed) is the folder a record names by `recorded`, taken when it stood at
// `recorded_path`: by a lasting id or content wherever it is now, by a place only at that path (and
// still on a drive whose numbers do not last).
Result<bool, std::error_code> is_recorded_folder(const std::filesystem::path& folder,
                                                 const std::filesystem::path& recorded_path,
                                                 const EntryIdentity& recorded);

// "device:inode", then ";fs=<16 hex digits>", ";renumbered", ";born=<s>.<ns>", ";bornby=<s>.<ns>",
// ";gen=<n>", ";size=<n>;modified=<s>.<ns>", ";content=<64 hex digits>" and ";copies=<64 hex digits>"
// for the parts it holds. The kind follows from the text: kLasting without ";renumbered", kContent
// with it and a content fingerprint, kPlace with it and none. A record of an earlier version holds
// no file system id, or "device:inode" alone, and no ";copies=".
std::string identity_text(const EntryIdentity& identity);
// None unless `text` is wholly such a text.
std::optional<EntryIdentity> identity_from_text(std::string_view text);

// For an identity a record of an earlier version read (the number alone): its birth bound by when
// that record, `record`, was last written. Others, and any where that time cannot be read, stay as
// they are.
void bound_birth_by_record(std::optional<EntryIdentity>& identity, const std::filesystem::path& record);

}  // namespace tallowbox
