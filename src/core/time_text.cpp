/*
 * Formats system-clock times as UTC text. The RFC 3339 functions take the date and whole seconds
 * from format_utc and append the sub-second digits themselves, since strftime has no field for
 * them. Both parts round down to the second, so they also agree for times before 1970.
 */
#include "core/time_text.h"

#include <ctime>
#include <cstdio>

namespace tallowbox {
namespace {

std::tm to_utc(std::chrono::system_clock::time_point time) {
    // Floor, not truncation: 0.25 s before the epoch is second -1 plus 750 ms, as nanos_of_second
    // counts it.
    std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

long long nanos_of_second(std::chrono::system_clock::time_point time) {
    auto since = time.time_since_epoch();
    auto whole = std::chrono::floor<std::chrono::seconds>(since);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole).count();
}

}  // namespace

std::string format_utc(std::chrono::system_clock::time_point time, const char* pattern) {
    std::tm parts = to_utc(time);
    char buffer[128];
    // A result that does not fit in 128 bytes with its NUL makes strftime return 0, which gives an
    // empty string.
    std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &parts);
    return std::string(buffer, n);
}

std::string rfc3339_millis_utc(std::chrono::system_clock::time_point time) {
    char millis[32];
    // Digits past the millisecond are cut, not rounded: .9996 s becomes .999.
    std::snprintf(millis, sizeof millis, ".%03lld", nanos_of_second(time) / 1'000'000);
    return format_utc(time, "%Y-%m-%dT%H:%M:%S") + millis + "Z";
}

std::string rfc3339_offset_utc(std::chrono::system_clock::time_point time) {
    std::string text = format_utc(time, "%Y-%m-%dT%H:%M:%S");
    long long nanos = nanos_of_second(time);
    if (nanos != 0) {
        // The fewest of 3, 6 or 9 digits that show the time exactly.
        char fraction[32];
        if (nanos % 1'000'000 == 0) {
            std::snprintf(fraction, sizeof fraction, ".%03lld", nanos / 1'000'000);
        } else if (nanos % 1'000 == 0) {
            std::snprintf(fraction, sizeof fraction, ".%06lld", nanos / 1'000);
        } else {
            std::snprintf(fraction, sizeof fraction, ".%09lld", nanos);
        }
        text += fraction;
    }
    return text + "+00:00";
}

}  // namespace tallowbox
