#pragma once
// Files and folders created under a name nobody else holds: each candidate name is created
// exclusively and a taken one moves on to the next, so two callers never get the same one.
//
// Temporary files and folders are named ".tallowbox-tmp-" + six random letters or digits: some of
// them are made in game folders, which other programs write into too, and a name no other program
// gives lets a sweep tell ours from theirs (core/files/leftover_temporaries.h).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "core/files/file_handle.h"
#include "core/result.h"

namespace tallowbox {

inline constexpr std::string_view kTemporaryNamePrefix = ".tallowbox-tmp-";
inline constexpr std::size_t kTemporaryNameRandomLength = 6;

// Creates and opens a new file of a temporary name in `folder`.
Result<FileHandle, std::error_code> create_temporary_file(const std::filesystem::path& folder,
                                                          mode_t permissions = 0644);

// create_temporary_file, closed at once, for a caller that fills it by name.
Result<std::filesystem::path, std::error_code> create_empty_temporary_file(const std::filesystem::path& folder);

// Copies `source`'s content (following a link) into a new file of a temporary name in `folder`,
// created by the copy itself.
Result<std::filesystem::path, std::error_code> copy_to_temporary_file(const std::filesystem::path& source,
                                                                      const std::filesystem::path& folder);

// A second name `name` (where nothing stands, on the same file system) for the file `source`, kept
// while something replaces it: a link where the file system makes one, else (exFAT, FAT) a copy of its
// bytes, synced, so that what is kept outlives a power cut as a link does. A link that fails for any
// other reason is answered, not worked around.
Result<void, std::error_code> keep_under_name(const std::filesystem::path& source, const std::filesystem::path& name);

// keep_under_name under a new temporary name in `folder`.
Result<std::filesystem::path, std::error_code> keep_under_temporary_name(const std::filesystem::path& source,
                                                                         const std::filesystem::path& folder);

// Gives `from` a new temporary name in `folder` (on the same file system) by one rename, replacing
// nothing.
Result<std::filesystem::path, std::error_code> rename_to_temporary_name(const std::filesystem::path& from,
                                                                        const std::filesystem::path& folder);

// Creates a new folder of a temporary name in `root`, private to the user.
Result<std::filesystem::path, std::error_code> create_temporary_folder(const std::filesystem::path& root);

// Called with each name a folder is about to take, before it tries: a record names the folder by that
// name first. A failure ends the publishing with it.
using BeforeTaking = std::function<Result<void, std::error_code>(const std::filesystem::path& name)>;

// Gives the folder `filled` (made and filled under a temporary name in `parent`, or on the same file
// system) the name `stamp` in `parent`, or "stamp-2", "stamp-3"... when that name is taken, never
// replacing what holds a name; fails with EEXIST after `most` names. The folder gets the usual
// permissions of a new folder first: a temporary folder is private. A kill before the rename
// leaves the folder under its temporary name, for the start-up sweep.
Result<std::filesystem::path, std::error_code> publish_stamped_folder(const std::filesystem::path& filled,
                                                                      const std::filesystem::path& parent,
                                                                      std::string_view stamp, int most,
                                                                      const BeforeTaking& before_taking = {});

// Gives `from` the name `stem` in `parent` (on the same file system), or "stem-2", "stem-3"... when
// that name is taken, never replacing what holds a name; fails with EEXIST after `most` names.
Result<std::filesystem::path, std::error_code> rename_to_free_name(const std::filesystem::path& from,
                                                                   const std::filesystem::path& parent,
                                                                   std::string_view stem, int most);

// Removes a file or folder (with its contents) when it goes out of scope, unless kept.
class TemporaryGuard {
public:
    explicit TemporaryGuard(std::filesystem::path path) : path_(std::move(path)) {}
    ~TemporaryGuard();
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    std::filesystem::path path_;
};

}  // namespace tallowbox
