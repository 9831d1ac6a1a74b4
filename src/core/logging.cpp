/*
 * Routes each record through a logger named after its target into one shared distributing sink,
 * which passes it on to the sinks added so far. Loggers are made on first use and kept, and since
 * they hold the distributor rather than its sinks, one added later also serves existing loggers.
 * Until a sink is added, records go nowhere.
 */
#include "core/logging.h"

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "core/log_file_sink.h"

namespace tallowbox::log {
namespace {

// spdlog names levels "warning" and in lower case; the log layout wants WARN, INFO, ...
class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        // Indexed by spdlog's level number, so the order must follow its level enum.
        static constexpr std::array<std::string_view, 7> names = {"TRACE", "DEBUG",    "INFO", "WARN",
                                                                  "ERROR", "CRITICAL", "OFF"};
        auto name = names[static_cast<std::size_t>(msg.level)];
        dest.append(name.data(), name.data() + name.size());
    }
    // spdlog clones a formatter together with its custom flags, so each copy needs its own
    // instance.
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<UpperLevelFlag>(); }
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    bool started = false;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
Registry& registry() {
    static Registry instance;
    return instance;
}

std::shared_ptr<spdlog::logger> logger_for(std::string_view target) {
    auto& reg = registry();
    // Held across both lookup and insertion, so two threads naming a new target get the same
    // logger.
    std::lock_guard lock(reg.mutex);
    if (auto found = reg.loggers.find(target); found != reg.loggers.end()) return found->second;
    auto logger = std::make_shared<spdlog::logger>(std::string(target), reg.sinks);
    // Records from debug() fall below this level and are dropped.
    logger->set_level(spdlog::level::info);
    // Each record that passes the level is flushed at once, so little is lost if the process dies.
    logger->flush_on(spdlog::level::trace);
    reg.loggers.emplace(std::string(target), logger);
    return logger;
}

void write(spdlog::level::level_enum level, std::string_view target, std::string_view text) {
    // The text goes in as an argument, not as the format, so braces in it are printed as they are.
    logger_for(target)->log(level, "{}", text);
}

}  // namespace

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc, std::string("\n"));
    // The flag is added before the pattern is set, because set_pattern compiles the pattern with
    // the flags known by then. A warning for target "net" ends in "[net][WARN] text".
    formatter->add_flag<UpperLevelFlag>('*').set_pattern("[%Y-%m-%d][%H:%M:%S][%n][%*] %v");
    return formatter;
}

void add_sink(std::shared_ptr<spdlog::sinks::sink> sink) {
    // Set before the sink joins the others, so that no record reaches it in spdlog's default
    // layout.
    sink->set_formatter(make_formatter());
    registry().sinks->add_sink(std::move(sink));
}

void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink) { registry().sinks->remove_sink(sink); }

void start(const std::filesystem::path& log_dir, Console console) {
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        // A second call adds no sinks, which would otherwise write each record twice; its
        // arguments are ignored.
        if (reg.started) return;
        reg.started = true;
    }
    if (console == Console::kStdout) {
        add_sink(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    } else {
        add_sink(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    }
    add_sink(std::make_shared<ResettingFileSink>(log_dir / kLogFileName, kLogFileLimit));
}

void error(std::string_view target, std::string_view text) { write(spdlog::level::err, target, text); }
void warn(std::string_view target, std::string_view text) { write(spdlog::level::warn, target, text); }
void info(std::string_view target, std::string_view text) { write(spdlog::level::info, target, text); }
void debug(std::string_view target, std::string_view text) { write(spdlog::level::debug, target, text); }

}  // namespace tallowbox::log
