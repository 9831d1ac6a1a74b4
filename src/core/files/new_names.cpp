#include "core/files/new_names.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "core/files/file_copy.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/ids.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

constexpr int kTemporaryAttempts = 16;

fs::path temporary_name(const fs::path& folder, int) {
    return folder / (std::string(kTemporaryNamePrefix) + random_alphanumeric(kTemporaryNameRandomLength));
}

// Tries the names `name(1)`, `name(2)`... up to `most`, each with `create`; a name that exists
// already moves on to the next, any other failure ends the search.
Result<fs::path, std::error_code> claim_name(int most, const std::function<fs::path(int)>& name,
                                             const std::function<std::error_code(const fs::path&)>& create) {
    for (int n = 1; n <= most; ++n) {
        auto candidate = name(n);
        auto error = create(candidate);
        if (!error) return candidate;
        if (error != std::errc::file_exists) return fail(error);
    }
    return fail(std::make_error_code(std::errc::file_exists));
}

// "stem", then "stem-2", "stem-3"...
fs::path numbered_name(const fs::path& parent, std::string_view stem, int n) {
    return parent / (n == 1 ? std::string(stem) : std::string(stem) + "-" + std::to_string(n));
}

std::error_code make_folder(const fs::path& folder, mode_t mode) {
    if (auto injected = injected_fs_error(FsStep::kCreateDir, folder)) return injected;
    if (::mkdir(folder.c_str(), mode) != 0) return last_error();
    return {};
}

}  // namespace

Result<FileHandle, std::error_code> create_temporary_file(const fs::path& folder, mode_t permissions) {
    std::optional<FileHandle> opened;
    auto claimed = claim_name(
        kTemporaryAttempts, [&](int n) { return temporary_name(folder, n); },
        [&](const fs::path& candidate) {
            auto file = open_for_writing(candidate, WriteMode::kCreateNew, permissions);
            if (!file) return file.error();
            opened.emplace(std::move(file).value());
            return std::error_code();
        });
    if (!claimed) return fail(claimed.error());
    return std::move(*opened);
}

Result<fs::path, std::error_code> create_empty_temporary_file(const fs::path& folder) {
    auto file = create_temporary_file(folder);
    if (!file) return fail(file.error());
    return file->path();
}

Result<fs::path, std::error_code> copy_to_temporary_file(const fs::path& source, const fs::path& folder) {
    return claim_name(
        kTemporaryAttempts, [&](int n) { return temporary_name(folder, n); },
        [&](const fs::path& candidate) {
            if (auto injected = injected_fs_error(FsStep::kCopy, candidate)) return injected;
            // A copy cut short removes what it made; one that found the name taken leaves someone
            // else's file alone.
            auto copied = copy_file_to_new_name(source, candidate);
            return copied ? std::error_code() : copied.error();
        });
}

Result<void, std::error_code> keep_under_name(const fs::path& source, const fs::path& name) {
    if (auto injected = injected_fs_error(FsStep::kLink, name)) return fail(injected);
    if (::link(source.c_str(), name.c_str()) == 0) return {};
    if (auto error = last_error(); !link_unavailable(error)) return fail(error);
    if (auto injected = injected_fs_error(FsStep::kCopy, name)) return fail(injected);
    // A copy cut short removes what it made; one that found the name taken leaves someone else's file
    // alone.
    if (auto copied = copy_file_to_new_name(source, name); !copied) return copied;
    TemporaryGuard copy(name);
    if (auto synced = sync_file(name); !synced) return synced;
    copy.keep();
    return {};
}

Result<fs::path, std::error_code> keep_under_temporary_name(const fs::path& source, const fs::path& folder) {
    return claim_name(
        kTemporaryAttempts, [&](int n) { return temporary_name(folder, n); },
        [&](const fs::path& candidate) {
            auto kept = keep_under_name(source, candidate);
            return kept ? std::error_code() : kept.error();
        });
}

Result<fs::path, std::error_code> rename_to_temporary_name(const fs::path& from, const fs::path& folder) {
    return claim_name(
        kTemporaryAttempts, [&](int n) { return temporary_name(folder, n); },
        [&](const fs::path& candidate) {
            // One rename, whatever the drive: a rename by a link would leave `from` two names for a
            // moment, and a save landing at `from` then would go with the second's removal. Only this
            // program gives such names, so one free at the look stays free.
            if (stands_at(candidate)) return std::make_error_code(std::errc::file_exists);
            auto renamed = rename_path(from, candidate);
            return renamed ? std::error_code() : renamed.error();
        });
}

Result<fs::path, std::error_code> create_temporary_folder(const fs::path& root) {
    return claim_name(
        kTemporaryAttempts, [&](int n) { return temporary_name(root, n); },
        [](const fs::path& candidate) { return make_folder(candidate, 0700); });
}

Result<fs::path, std::error_code> publish_stamped_folder(const fs::path& filled, const fs::path& parent,
                                                         std::string_view stamp, int most,
                                                         const BeforeTaking& before_taking) {
    if (auto made = create_folders(parent); !made) return fail(made.error());
    if (::chmod(filled.c_str(), 0755) != 0) return fail(last_error());
    if (!before_taking) return rename_to_free_name(filled, parent, stamp, most);
    return claim_name(
        most, [&](int n) { return numbered_name(parent, stamp, n); },
        [&](const fs::path& candidate) {
            // A name taken already is passed over before anything names it.
            if (stands_at(candidate)) return std::make_error_code(std::errc::file_exists);
            if (auto named = before_taking(candidate); !named) return named.error();
            auto renamed = rename_without_replacing(filled, candidate);
            return renamed ? std::error_code() : renamed.error();
        });
}

Result<fs::path, std::error_code> rename_to_free_name(const fs::path& from, const fs::path& parent,
                                                      std::string_view stem, int most) {
    return claim_name(
        most, [&](int n) { return numbered_name(parent, stem, n); },
        [&](const fs::path& candidate) {
            auto renamed = rename_without_replacing(from, candidate);
            return renamed ? std::error_code() : renamed.error();
        });
}

TemporaryGuard::~TemporaryGuard() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace tallowbox
