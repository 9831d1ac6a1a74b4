#pragma once
// The file-system steps beside reading and writing content: status checks, folders, removal,
// renames, copies and listings. Each step that changes or lists something asks the fault injector
// first, so tests can make it fail. Status checks follow links, as the callers' rules assume.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace tallowbox {

// Whether the metadata of `path` can be read (following links): a dangling link counts as absent.
bool status_readable(const std::filesystem::path& path);
// Whether anything stands at `path` itself (not following a link): a link that leads nowhere does.
bool stands_at(const std::filesystem::path& path);
bool is_folder(const std::filesystem::path& path);
bool is_plain_file(const std::filesystem::path& path);
// A plain file someone may execute: a folder named like a program, or a file without an execute
// bit, cannot be started.
bool is_executable_file(const std::filesystem::path& path);

// Creates a folder with its missing parents; an existing folder is fine, anything else in its
// place is not.
Result<void, std::error_code> create_folders(const std::filesystem::path& path);
// Removes `path` with everything under it; a link is removed, never what it points to. Nothing
// there is fine.
Result<void, std::error_code> remove_tree(const std::filesystem::path& path);
// remove_tree for a tree this program made for itself, or set aside under a private name of its own
// to remove (a player's folder being replaced, kept in a backup): when that fails for want of
// permission (a folder inside that may not be written, as a read-only copy has), its owner's bits
// are added to every folder of the tree, links not followed, and it is removed once more.
Result<void, std::error_code> remove_own_tree(const std::filesystem::path& path);
// Removes one file; answers whether there was one.
Result<bool, std::error_code> remove_file(const std::filesystem::path& file);
// Moves `from` to `to` in one step, replacing a file at `to`.
Result<void, std::error_code> rename_path(const std::filesystem::path& from, const std::filesystem::path& to);
// Moves `from` to `to` in one step when nothing stands at `to`; EEXIST when something does (an
// empty folder included, which a plain rename would replace).
Result<void, std::error_code> rename_without_replacing(const std::filesystem::path& from,
                                                       const std::filesystem::path& to);
// Swaps what stands at `a` and `b` (both must exist) in one step; fails with EINVAL (or ENOSYS)
// where the file system (or the kernel) cannot.
Result<void, std::error_code> exchange_paths(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether exchange_paths failed because the file system (or the kernel) cannot exchange, where a
// caller falls back to two renames.
bool exchange_unavailable(const std::error_code& error);
// Whether a hard link failed because the file system (exFAT, FAT, a FUSE drive) or the place makes
// none, or no more of that file, where a caller keeps a copy instead.
bool link_unavailable(const std::error_code& error);
// Copies a file's content (following a link at `from`) beside `to` under a temporary name, then
// renames it over `to` (a link there is replaced, not followed): whoever looks at `to` finds the
// old file or the whole copy, also after a kill at any moment. `synced`: the copy reaches the
// storage device before the rename, and the rename before the call returns, for a file whose loss
// in a power cut would matter. A failure leaves `to` as it was and no temporary behind, but for a
// failed sync of the folder after the rename: `to` is then the copy, and the error an
// unsynced_change (core/files/unsynced_change.h). `permissions`: the new file's exact bits, whatever
// `from`'s and the umask (by default `from`'s). The copy goes through copy_file_to_new_name
// (core/files/file_copy.h): anything but a regular file at `from` is refused with
// not_a_regular_file() without waiting on it.
Result<void, std::error_code> copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                                  bool synced = false,
                                                  std::optional<mode_t> permissions = std::nullopt);
// The same for a file of a folder nobody sees until it is renamed into place whole (a staged copy):
// where nothing stands at `to` the copy takes the name itself, since a kill takes the whole folder
// with it and a rename per file would cost an install of thousands of files a tenth of its time;
// a file that stands there (shared with a live folder by a link) is replaced as copy_file_replacing
// does. A failed copy leaves `to` as it was and no partial file behind.
Result<void, std::error_code> copy_file_into_staged_folder(const std::filesystem::path& from,
                                                           const std::filesystem::path& to);

// Writes `bytes` as `file` the same way as copy_file_replacing: through a temporary file beside it,
// synced when asked, with the bits asked (by default a new file's), renamed over it; `file` holds
// the old content or all of `bytes`.
Result<void, std::error_code> write_file_replacing(const std::filesystem::path& file, std::string_view bytes,
                                                   bool synced = false,
                                                   std::optional<mode_t> permissions = std::nullopt);

// The same for a file of a staged copy, as copy_file_into_staged_folder does: where nothing stands at
// `file` the write takes the name itself, else the file there is replaced as write_file_replacing
// does. A failed write leaves `file` as it was and no partial file behind.
Result<void, std::error_code> write_file_into_staged_folder(const std::filesystem::path& file, std::string_view bytes,
                                                            mode_t permissions);

// The entries of a folder in the order the system yields them, with the types the listing gave.
// Opening the folder can fail, and so can reading it (a disk error part-way): never an answer of
// part of the entries. The fault injector is asked at each (kList, twice).
Result<std::vector<std::filesystem::directory_entry>, std::error_code> list_folder_entries(
    const std::filesystem::path& folder);

struct ListedEntry {
    std::filesystem::path path;
    std::string name;  // the file name as lossy UTF-8 text
};

// list_folder_entries, as paths and names.
Result<std::vector<ListedEntry>, std::error_code> list_folder(const std::filesystem::path& folder);

}  // namespace tallowbox
