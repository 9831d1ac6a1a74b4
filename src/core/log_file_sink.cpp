/*
 * Appends formatted records to one file, counting its bytes to know when to delete it and start
 * again. The sink's base class holds its mutex around both overrides, so the stream and the count
 * need no lock of their own.
 */
#include "core/log_file_sink.h"

#include <system_error>

namespace tallowbox::log {

ResettingFileSink::ResettingFileSink(std::filesystem::path file, std::uint64_t limit)
    : file_(std::move(file)), limit_(limit) {
    open();
}

ResettingFileSink::~ResettingFileSink() {
    if (stream_) std::fclose(stream_);
}

bool ResettingFileSink::open() {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    stream_ = std::fopen(file_.c_str(), "ab");
    if (!stream_) return false;
    // Content from an earlier run counts towards the limit.
    auto size = std::filesystem::file_size(file_, ec);
    size_ = ec ? 0 : size;
    return true;
}

void ResettingFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    // With a limit of 100, a 20-byte line after 90 bytes starts a new file. An empty file takes a
    // line of whatever length, as a reset would gain nothing.
    if (size_ > 0 && size_ + line.size() > limit_) {
        if (stream_) std::fclose(stream_);
        stream_ = nullptr;
        std::error_code ec;
        std::filesystem::remove(file_, ec);
    }
    if (!stream_ && !open()) return;  // a record that cannot be written is lost
    if (std::fwrite(line.data(), 1, line.size(), stream_) == line.size()) {
        size_ += line.size();
    }
    std::fflush(stream_);
}

void ResettingFileSink::flush_() {
    if (stream_) std::fflush(stream_);
}

}  // namespace tallowbox::log
