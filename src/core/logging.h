#pragma once
// The logging facade: one spdlog logger per target, all writing to the same sinks
// (standard output and tallowbox.log) with the line layout
// "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message", in UTC. Core names only the targets that
// belong to no game; each game's code declares its own target and passes it in.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include <spdlog/sinks/sink.h>

namespace tallowbox::log {

inline constexpr std::string_view kMain = "tallowbox_desktop";
inline constexpr std::string_view kAuthSession = "tallowbox_desktop::auth_session";
inline constexpr std::string_view kSnapshot = "tallowbox_desktop::snapshot";

inline constexpr std::uint64_t kLogFileLimit = 1'000'000;
inline constexpr std::string_view kLogFileName = "tallowbox.log";

enum class Console { kStdout, kStderr };

// Starts writing to the console and to <log_dir>/tallowbox.log. Level Info. The test host
// answers on standard output, so it sends its console lines to standard error.
void start(const std::filesystem::path& log_dir, Console console = Console::kStdout);

// Adds a sink to every target (tests capture lines this way); the layout is applied to it.
void add_sink(std::shared_ptr<spdlog::sinks::sink> sink);
void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink);

// Each call writes under the target it names; a target's logger is made on its first line.
void error(std::string_view target, std::string_view text);
void warn(std::string_view target, std::string_view text);
void info(std::string_view target, std::string_view text);
void debug(std::string_view target, std::string_view text);

// A formatter with the application's line layout, for sinks made elsewhere.
std::unique_ptr<spdlog::formatter> make_formatter();

}  // namespace tallowbox::log
