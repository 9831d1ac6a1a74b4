#pragma once
// Collects the log lines written while it is alive, in the application's line layout.

#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "core/logging.h"

namespace tallowbox::testing {

class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)) { log::add_sink(sink_); }
    ~LogCapture() { log::remove_sink(sink_); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(stream_.str());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Lines with the date and time cut off: "[target][LEVEL] message".
    std::vector<std::string> records() const {
        std::vector<std::string> out;
        for (auto& line : lines()) out.push_back(line.size() > 22 ? line.substr(22) : line);
        return out;
    }

private:
    std::ostringstream stream_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace tallowbox::testing
