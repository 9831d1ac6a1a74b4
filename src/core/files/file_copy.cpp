#include "core/files/file_copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "core/files/file_handle.h"
#include "core/files/fs_error.h"

namespace tallowbox {

namespace fs = std::filesystem;

namespace {

// The system's errors, as met reading a copy's source.
class SourceReadCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "reading a copy's source"; }
    std::string message(int value) const override { return std::generic_category().message(value); }
    std::error_condition default_error_condition(int value) const noexcept override {
        return std::generic_category().default_error_condition(value);
    }
};

const SourceReadCategory kSourceReadCategory;

std::error_code reading_source(const std::error_code& error) {
    // The refusal of a pipe or device keeps its own code, which callers look for.
    if (error == not_a_regular_file() || error.category() != std::generic_category()) return error;
    return {error.value(), kSourceReadCategory};
}

Result<FileHandle, std::error_code> open_source(const fs::path& from) {
    if (auto injected = injected_fs_error(FsStep::kRead, from)) return fail(reading_source(injected));
    auto source = open_regular_for_reading(from, OpenFaults::kPartOfStep);
    if (!source) return fail(reading_source(source.error()));
    return source;
}

// After sendfile failed: whether the source can still be read where it stopped, which tells a
// failed read (a bad sector, a file cut short by a network share) from a failed write.
std::error_code source_fault_at_stop(const FileHandle& source) {
    const off_t at = ::lseek(source.descriptor(), 0, SEEK_CUR);
    if (at < 0) return {};
    char byte = 0;
    if (::pread(source.descriptor(), &byte, 1, at) < 0) return reading_source(last_error());
    return {};
}

std::error_code send_all(const FileHandle& target, const FileHandle& source, std::uint64_t size) {
    for (std::uint64_t left = size; left > 0;) {
        const ssize_t sent = ::sendfile(target.descriptor(), source.descriptor(), nullptr, left);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) {
            auto error = last_error();
            if (auto read_fault = source_fault_at_stop(source)) return read_fault;
            return error;
        }
        if (sent == 0) return reading_source(std::make_error_code(std::errc::io_error));
        left -= static_cast<std::uint64_t>(sent);
    }
    return {};
}

}  // namespace

bool failed_reading_source(const std::error_code& error) { return error.category() == kSourceReadCategory; }

Result<void, std::error_code> check_copy_source(const fs::path& from) {
    auto source = open_source(from);
    if (!source) return fail(source.error());
    return {};
}

// What fs::copy_file does without its two looks at both names first: the open source gives its
// kind and mode, and creating the target exclusively finds a taken name.
Result<void, std::error_code> copy_file_to_new_name(const fs::path& from, const fs::path& to) {
    auto source = open_source(from);
    if (!source) return fail(source.error());
    struct stat info {};
    if (::fstat(source->descriptor(), &info) != 0) return fail(reading_source(last_error()));
    auto target = open_for_writing(to, WriteMode::kCreateNew, S_IWUSR, OpenFaults::kPartOfStep);
    if (!target) return fail(target.error());
    std::error_code error;
    if (::fchmod(target->descriptor(), info.st_mode & 07777) != 0) error = last_error();
    if (!error) error = send_all(*target, *source, static_cast<std::uint64_t>(info.st_size));
    // On its way to the disk while the next file is copied: whoever then waits for it waits less.
    if (!error) {
        if (auto started = target->start_write_back(); !started) error = started.error();
    }
    if (auto closed = target->close(); !error && !closed) error = closed.error();
    if (!error) return {};
    std::error_code ignored;
    fs::remove(to, ignored);
    return fail(error);
}

}  // namespace tallowbox
