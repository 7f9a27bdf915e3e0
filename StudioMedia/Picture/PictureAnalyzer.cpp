#include "StudioMedia/Picture/PictureAnalyzer.h"

#include <cmath>
#include <ctime>

namespace StudioMedia::PictureAnalyzer {

namespace {

void appendPadded(std::string& out, long long value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0)
        out += '-';
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

} // namespace

std::string isoformat(double t) {
    double whole = std::floor(t);
    long long micro = std::llround((t - whole) * 1'000'000.0);
    if (micro == 1'000'000) {
        whole += 1;
        micro = 0;
    }
    const std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm fields {};
    ::gmtime_r(&seconds, &fields);
    std::string out;
    appendPadded(out, fields.tm_year + 1900LL, 4);
    out += '-';
    appendPadded(out, fields.tm_mon + 1, 2);
    out += '-';
    appendPadded(out, fields.tm_mday, 2);
    out += 'T';
    appendPadded(out, fields.tm_hour, 2);
    out += ':';
    appendPadded(out, fields.tm_min, 2);
    out += ':';
    appendPadded(out, fields.tm_sec, 2);
    if (micro != 0) {
        out += '.';
        appendPadded(out, micro, 6);
    }
    out += "+00:00";
    return out;
}

std::string isoformat(std::chrono::system_clock::time_point time) {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    return isoformat(static_cast<double>(since.count()) / 1e9);
}

} // namespace StudioMedia::PictureAnalyzer
