#include "PlatformKit/System/ISO8601.h"

#include <cstdio>

namespace PlatformKit {

using namespace std::chrono;

namespace {

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::string iso8601Text(system_clock::time_point time) {
    std::string text = iso8601MillisecondsText(time);
    text.erase(text.size() - 5, 4);
    return text;
}

std::string iso8601MillisecondsText(system_clock::time_point time) {
    const auto millis = floor<std::chrono::milliseconds>(time);
    const auto seconds = floor<std::chrono::seconds>(millis);
    const auto day = floor<days>(seconds);
    const year_month_day date(day);
    const hh_mm_ss clock(seconds - day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>((millis - seconds).count()));
    return text;
}

std::optional<system_clock::time_point> parseISO8601(std::string_view text) {
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (*h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    if (!date.ok())
        return std::nullopt;
    const std::string_view zone = text.substr(19);
    int offsetMinutes = 0;
    if (zone != "Z") {
        std::optional<int> oh, om;
        if (zone.size() == 6 && zone[3] == ':') {
            oh = digits(zone, 1, 2);
            om = digits(zone, 4, 2);
        } else if (zone.size() == 5) {
            oh = digits(zone, 1, 2);
            om = digits(zone, 3, 2);
        }
        if (!oh || !om || *om > 59 || (zone[0] != '+' && zone[0] != '-'))
            return std::nullopt;
        offsetMinutes = (*oh * 60 + *om) * (zone[0] == '-' ? -1 : 1);
    }
    // In whole seconds, which hold every year of four digits; the clock's own unit does
    // not (nanoseconds reach only the years 1677 to 2262), so a time beyond it is refused.
    const auto utc = sys_days(date) + hours(*h) + minutes(*mi) + seconds(*s) - minutes(offsetMinutes);
    constexpr auto earliest = ceil<seconds>(system_clock::time_point::min().time_since_epoch());
    constexpr auto latest = floor<seconds>(system_clock::time_point::max().time_since_epoch());
    if (utc.time_since_epoch() < earliest || utc.time_since_epoch() > latest)
        return std::nullopt;
    return time_point_cast<system_clock::duration>(utc);
}

} // namespace PlatformKit
