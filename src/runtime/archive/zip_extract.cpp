#include "runtime/archive/zip_extract.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/files/disk_full.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/private_names.h"
#include "runtime/archive/zip_plan.h"
#include "runtime/archive/zip_reader.h"

namespace tallowbox::runtime {
namespace {

// The declared sizes are checked before anything is written, so an oversized archive leaves
// the destination untouched.
bool within_caps(zip_t* archive, zip_int64_t count, const ZipLimits& limits) {
    if (static_cast<std::uint64_t>(count) > limits.max_entries) return false;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (!stat_zip_entry(archive, static_cast<zip_uint64_t>(i), stat)) continue;
        if (!(stat.valid & ZIP_STAT_SIZE)) continue;
        total += stat.size;
        if (total > limits.max_total_bytes) return false;
    }
    return true;
}

// Several files are written at once: one file is decompressed, checked and written by one thread
// at a time, each thread reading through an archive handle of its own (libzip's are not shared).
constexpr unsigned kMaxWriters = 8;
constexpr std::size_t kCopyBlock = 256 * 1024;

// Takes `n` bytes from what the total cap still allows, for all threads at once.
bool take_from(std::atomic<std::uint64_t>& budget, std::uint64_t n) {
    std::uint64_t left = budget.load(std::memory_order_relaxed);
    do {
        if (n > left) return false;
    } while (!budget.compare_exchange_weak(left, left - n, std::memory_order_relaxed));
    return true;
}

// What stopped the copy of an entry: its content (unreadable, or more than it declared), or
// writing it, with the system's error.
struct CopyStop {
    bool writing = false;
    std::error_code error;
};

// Copies an entry's content to an open file; `declared` is the size the archive gives for it. The
// caps were checked against the declared sizes, so an entry that yields more than it declared
// stops before the excess is written.
Result<void, CopyStop> copy_entry(zip_file_t* entry, FileHandle& file, std::uint64_t declared,
                                  std::atomic<std::uint64_t>& budget, std::vector<char>& buffer) {
    for (;;) {
        zip_int64_t n = read_zip_entry(entry, buffer.data(), buffer.size());
        if (n < 0) return fail(CopyStop{});
        if (n == 0) return {};
        auto size = static_cast<std::uint64_t>(n);
        if (size > declared || !take_from(budget, size)) return fail(CopyStop{});
        declared -= size;
        if (auto written = file.write_all({buffer.data(), static_cast<std::size_t>(size)}); !written) {
            return fail(CopyStop{.writing = true, .error = written.error()});
        }
    }
}

// A step that failed writing, never the package's fault: the write code with `text`, and on a full
// disk the folder the player knows `destination` by.
CommandError write_failure(const ZipExtractTexts& texts, std::string_view text, const std::error_code& error,
                           const std::filesystem::path& destination) {
    return write_failed({texts.write_code, text}, error, before_private_names(destination));
}

// One extraction's shared state: the plan, the next file to take, the budget and the first failure.
class Extraction {
public:
    Extraction(const std::filesystem::path& archive, const std::filesystem::path& destination, const ZipPlan& plan,
               const ZipExtractTexts& texts, std::uint64_t budget, ZipWrites writes)
        : archive_(archive), destination_(destination), plan_(plan), texts_(texts), budget_(budget), writes_(writes) {}

    // Takes files until none is left or one failed.
    void run() {
        auto archive = open_zip(archive_);
        if (!archive) return failed(command_error(texts_.archive_code, texts_.open));
        std::vector<char> buffer(kCopyBlock);
        for (;;) {
            const std::size_t next = next_.fetch_add(1, std::memory_order_relaxed);
            if (next >= plan_.files.size() || stopped_.load(std::memory_order_relaxed)) return;
            if (auto written = write_file(archive->get(), plan_.files[next], buffer); !written) {
                return failed(std::move(written).error());
            }
        }
    }

    Result<void> outcome() {
        if (first_failure_) return std::move(*first_failure_);
        return {};
    }

private:
    Result<void> write_file(zip_t* archive, const ZipFileJob& job, std::vector<char>& buffer) {
        const auto path = destination_ / job.relative;
        for (const ZipPlannedEntry& planned : job.entries) {
            zip_stat_t stat;
            ZipEntry entry = open_zip_entry(archive, planned.index, stat);
            if (!entry) return command_error(texts_.archive_code, texts_.entry);
            // Never write through a link that might point out of the destination.
            auto file = open_for_writing(path, WriteMode::kReplaceContentNoLink);
            if (!file) return write_failure(texts_, texts_.file, file.error(), destination_);
            auto copied = copy_entry(entry.get(), *file, stat.size, budget_, buffer);
            if (copied && writes_ == ZipWrites::kSynced) {
                if (auto synced = file->sync(); !synced)
                    copied = fail(CopyStop{.writing = true, .error = synced.error()});
            }
            auto closed = file->close();
            if (copied && !closed) copied = fail(CopyStop{.writing = true, .error = closed.error()});
            if (!copied && !copied.error().writing) return command_error(texts_.archive_code, texts_.content);
            if (!copied) return write_failure(texts_, texts_.content, copied.error().error, destination_);
        }
        return {};
    }

    void failed(CommandError error) {
        std::lock_guard lock(mutex_);
        if (!first_failure_) first_failure_ = std::move(error);
        stopped_.store(true, std::memory_order_relaxed);
    }

    const std::filesystem::path& archive_;
    const std::filesystem::path& destination_;
    const ZipPlan& plan_;
    const ZipExtractTexts& texts_;
    std::atomic<std::uint64_t> budget_;
    const ZipWrites writes_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::optional<CommandError> first_failure_;
};

// What the plan writes: each file with the size of its last entry.
std::vector<ExtractedFile> files_of(const ZipPlan& plan) {
    std::vector<ExtractedFile> files;
    files.reserve(plan.files.size());
    for (const auto& job : plan.files) files.push_back({job.relative, job.entries.back().declared_size});
    return files;
}

}  // namespace

Result<std::vector<ExtractedFile>> extract_zip(const std::filesystem::path& archive_path,
                                               const std::filesystem::path& destination, const ZipExtractTexts& texts,
                                               const ZipLimits& limits, ZipWrites writes) {
    // Every reader opens the very file held here, even if its name is taken by another meanwhile.
    auto held = open_for_reading(archive_path);
    if (!held) return command_error(texts.archive_code, texts.open);
    const auto same_file = std::filesystem::path("/proc/self/fd") / std::to_string(held->descriptor());
    auto archive = open_zip(same_file);
    if (!archive) {
        return command_error(texts.archive_code, archive.error() == ZipOpenFailure::kOpen ? texts.open : texts.not_zip);
    }
    zip_t* za = archive->get();
    zip_int64_t count = count_zip_entries(za);
    if (count < 0) return command_error(texts.archive_code, texts.not_zip);
    if (!within_caps(za, count, limits)) return command_error(texts.archive_code, texts.content);
    const auto plan = plan_zip_extraction(za, count);
    if (!plan) return command_error(texts.archive_code, texts.entry);

    for (const std::string& folder : plan->folders) {
        if (auto made = create_folders(destination / folder); !made) {
            return write_failure(texts, texts.folder, made.error(), destination);
        }
    }
    Extraction extraction(same_file, destination, *plan, texts, limits.max_total_bytes, writes);
    const std::size_t writers = std::min<std::size_t>(
        {std::max(1u, std::thread::hardware_concurrency()), kMaxWriters, std::max<std::size_t>(1, plan->files.size())});
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < writers; ++i) helpers.emplace_back([&extraction] { extraction.run(); });
        extraction.run();
    }
    if (auto written = extraction.outcome(); !written) return std::move(written).error();
    if (writes == ZipWrites::kSynced) {
        for (const std::string& folder : plan->folders) {
            if (auto synced = sync_folder(destination / folder); !synced) {
                return write_failure(texts, texts.content, synced.error(), destination);
            }
        }
    }
    return files_of(*plan);
}

}  // namespace tallowbox::runtime
