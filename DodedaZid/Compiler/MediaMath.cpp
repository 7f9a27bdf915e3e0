#include "DodedaZid/Compiler/MediaMath.h"

#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace DodedaZid {

namespace {

constexpr std::int64_t maxSafeInteger = 9007199254740991;

std::optional<std::int64_t> safeCount(double whole) {
    if (!isSafeInteger(whole))
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

} // namespace

std::optional<std::int64_t> MediaMath::roundedCountOrNone(double value) {
    return safeCount(jsRound(value) + 0.0);
}

std::optional<std::int64_t> MediaMath::truncatedCountOrNone(double value) {
    return safeCount(std::trunc(value) + 0.0);
}

std::int64_t MediaMath::roundedCount(double value, const std::string& message) {
    const auto count = roundedCountOrNone(value);
    if (!count)
        throw StudioError(message);
    return *count;
}

std::int64_t MediaMath::truncatedCount(double value, const std::string& message) {
    const auto count = truncatedCountOrNone(value);
    if (!count)
        throw StudioError(message);
    return *count;
}

double MediaMath::sourceAtFrame(const Shot& shot, std::int64_t frame, const FrameRate& rate) {
    if (shot.type == ShotKind::hold)
        return shot.atSeconds;
    const double offset = shot.speed ? (shot.endSeconds - shot.startSeconds) * static_cast<double>(frame) /
                                           static_cast<double>(shot.outputFrames)
                                     : static_cast<double>(frame) * static_cast<double>(rate.denominator) /
                                           static_cast<double>(rate.numerator);
    const double last = shot.endSeconds - 0.0000001;
    const double played = shot.startSeconds + offset;
    if (std::isnan(last) || std::isnan(played))
        return NAN;
    return std::min(last, played);
}

double MediaMath::shotStep(const Shot& shot, const FrameRate& rate) {
    if (shot.speed)
        return (shot.endSeconds - shot.startSeconds) / static_cast<double>(shot.outputFrames);
    return static_cast<double>(rate.denominator) / static_cast<double>(rate.numerator);
}

MediaMath::Dimensions MediaMath::fitDimensions(double width, double height, double maxHeight) {
    const std::string invalid = "Invalid video dimensions.";
    if (!(std::isfinite(width) && width > 0 && std::isfinite(height) && height > 0))
        throw StudioError(invalid);
    double scale = 1;
    if (maxHeight > 0)
        scale = std::min(1.0, maxHeight / height);
    // Half of each side is a safe count, so doubling it cannot overflow.
    const auto even = [&](double side) { return std::max<std::int64_t>(2, 2 * roundedCount(side * scale * 0.5, invalid)); };
    return Dimensions{even(width), even(height)};
}

std::string studioTime(double seconds, bool ms) {
    const double exact = std::isfinite(seconds) ? seconds * 1000 : 0;
    // A clock text beyond the exact counts means the number came from nowhere real; it is
    // held at the largest exact count rather than left to overflow.
    std::int64_t total = MediaMath::roundedCountOrNone(exact).value_or(exact > 0 ? maxSafeInteger : 0);
    if (total < 0)
        total = 0;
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
