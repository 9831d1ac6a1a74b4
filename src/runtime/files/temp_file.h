#pragma once
// Temporary files beside a download's final file (".tmp" + six random characters), and the
// steps that finish them: flushing and moving over the final name.

#include <filesystem>
#include <system_error>

#include "core/result.h"

namespace tallowbox::runtime {

// Creates an empty file with a fresh name in `folder`, exclusively.
Result<std::filesystem::path, std::error_code> create_temp_file(const std::filesystem::path& folder);

// Removes the file when it goes out of scope, unless it was committed.
class TempFileGuard {
public:
    explicit TempFileGuard(std::filesystem::path file) : file_(std::move(file)) {}
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    const std::filesystem::path& path() const { return file_; }
    void committed() { file_.clear(); }

private:
    std::filesystem::path file_;
};

// Flushes a written file's content to the storage device.
Result<void, std::error_code> sync_file(const std::filesystem::path& file);

// Moves `from` over `to` in one step, replacing an existing file.
Result<void, std::error_code> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates a folder with its missing parents; an existing folder is fine.
Result<void, std::error_code> create_folders(const std::filesystem::path& folder);

}  // namespace tallowbox::runtime
