#pragma once
// Rounding of the recorder's timing and size arithmetic: to the nearest integer with
// halves away from zero, through the one checked conversion of a double to an integer.
#include "DodedaZid/JSON/JSNumbers.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace RecordingCore {

// None when the rounded value is not finite or does not fit 64 bits.
inline std::optional<std::int64_t> roundedInt64(double x) { return DodedaZid::checkedInt64(std::round(x)); }

// For values whose range the caller has already bounded (a clamped duration, a count of
// samples): the rounded value, or the nearest end of the 64-bit range.
inline std::int64_t roundedClampedInt64(double x) {
    if (std::isnan(x))
        return 0;
    if (x >= 9223372036854775807.0)
        return INT64_MAX;
    if (x <= -9223372036854775808.0)
        return INT64_MIN;
    return DodedaZid::checkedInt64(std::round(x)).value_or(0);
}

} // namespace RecordingCore
