#pragma once
// Points in time as ISO 8601 text: the internet date-time form that records store.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace PlatformKit {

// "2025-01-02T03:04:05Z": UTC, to the whole second (a fraction is dropped toward the past).
std::string iso8601Text(std::chrono::system_clock::time_point time);
// "2025-01-02T03:04:05.678Z": the same with milliseconds (dropped toward the past).
std::string iso8601MillisecondsText(std::chrono::system_clock::time_point time);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM" / "-HH:MM" / "+HHMM";
// none for anything else, an impossible date and a time the system clock cannot hold
// (before 1677 or after 2262) included.
std::optional<std::chrono::system_clock::time_point> parseISO8601(std::string_view text);

} // namespace PlatformKit
