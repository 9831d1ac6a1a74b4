#pragma once
// UTC timestamps as text.

#include <chrono>
#include <string>

namespace tallowbox {

// "2026-12-12T18:52:01.123Z"
std::string rfc3339_millis_utc(std::chrono::system_clock::time_point time);
// "2026-12-12T18:52:01.123456700+00:00": sub-seconds only when non-zero, in the fewest of 3, 6 or 9
// digits that show them exactly
std::string rfc3339_offset_utc(std::chrono::system_clock::time_point time);
// strftime-style pattern in UTC, for example "%Y%m%dT%H%M%SZ".
std::string format_utc(std::chrono::system_clock::time_point time, const char* pattern);

}  // namespace tallowbox
