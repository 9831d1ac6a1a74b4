#pragma once
// A single log file that is started afresh, instead of rotated, before a write that would take
// a non-empty file past its limit: older content is not kept.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace tallowbox::log {

class ResettingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    ResettingFileSink(std::filesystem::path file, std::uint64_t limit);
    ~ResettingFileSink() override;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    bool open();
    std::filesystem::path file_;
    std::uint64_t limit_;
    std::FILE* stream_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace tallowbox::log
