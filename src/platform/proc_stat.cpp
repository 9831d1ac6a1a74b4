/*
 * Turns text that has already been read into numbers: it is cut into fields at spaces and
 * newlines, and fields are then picked by position. The fields are views into the caller's text
 * and are used only while a parse runs; the results are plain numbers. Malformed text gives
 * nothing instead of an exception.
 */
#include "platform/proc_stat.h"

#include <charconv>
#include <vector>

namespace tallowbox::platform {
namespace {

std::vector<std::string_view> split_fields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t start = text.find_first_not_of(" \n", at);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string_view::npos) end = text.size();
        fields.push_back(text.substr(start, end - start));
        at = end;
    }
    return fields;
}

}  // namespace

std::optional<std::uint64_t> parse_proc_number(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit, so the end check is what
    // refuses "12kB". Empty text, a minus sign and a value above 64 bits are reported through
    // error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<ProcPidStat> parse_proc_pid_stat(std::string_view text) {
    // For "7 (a) b) S 1 ..." the last ")" leaves " S 1 ...", so field 0 is S; the first one would
    // shift every index.
    std::size_t close = text.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    auto fields = split_fields(text.substr(close + 1));
    // Indexes after the comm field: 0 state, 1 ppid, 11 utime, 12 stime, 19 starttime, 21 rss (pages).
    if (fields.size() < 22) return std::nullopt;
    if (fields[0] == "Z" || fields[0] == "X") return std::nullopt;
    auto utime = parse_proc_number(fields[11]);
    auto stime = parse_proc_number(fields[12]);
    auto start = parse_proc_number(fields[19]);
    auto rss = parse_proc_number(fields[21]);
    auto parent = parse_proc_number(fields[1]);
    if (!utime || !stime || !start || !rss || !parent) return std::nullopt;
    return ProcPidStat{*utime + *stime, *start, *rss, *parent};
}

std::optional<std::uint64_t> parse_proc_cpu_total(std::string_view text) {
    auto fields = split_fields(text.substr(0, text.find('\n')));
    if (fields.empty() || fields[0] != "cpu") return std::nullopt;
    std::uint64_t total = 0;
    // Index 0 is the label, so 1 to 8 are the eight counters. A shorter line adds up what it has:
    // "cpu 10 0 5 80" gives 95.
    for (std::size_t i = 1; i < fields.size() && i <= 8; ++i) total += parse_proc_number(fields[i]).value_or(0);
    return total;
}

}  // namespace tallowbox::platform
