#include "DodedaZid/Compiler/MediaMath.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cmath>
#include <cstdio>

namespace DodedaZid {

namespace {

constexpr double maxSafeInteger = 9007199254740991.0;

std::int64_t checkedSafe(double whole, const std::string& message) {
    if (!isSafeInteger(whole))
        throw StudioError(message);
    return static_cast<std::int64_t>(whole);
}

} // namespace

std::int64_t MediaMath::roundedCount(double value, const std::string& message) {
    return checkedSafe(jsRound(value) + 0.0, message);
}

std::int64_t MediaMath::truncatedCount(double value, const std::string& message) {
    return checkedSafe(std::trunc(value) + 0.0, message);
}

std::string studioTime(double seconds, bool ms) {
    double rounded = std::isfinite(seconds) ? jsRound(seconds * 1000) : 0;
    if (!(rounded > 0))
        rounded = 0;
    // A clock text this long means the number came from nowhere real; it is held at the
    // largest exact count rather than left to overflow.
    if (rounded > maxSafeInteger)
        rounded = maxSafeInteger;
    const auto total = static_cast<std::int64_t>(rounded);
    const std::int64_t hours = total / 3600000;
    const std::int64_t minutes = total / 60000 % 60;
    const std::int64_t secs = total / 1000 % 60;
    const std::int64_t millis = total % 1000;
    char text[64];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(secs));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(secs));
    std::string result = text;
    if (ms) {
        std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(millis));
        result += text;
    }
    return result;
}

} // namespace DodedaZid
