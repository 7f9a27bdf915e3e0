#pragma once
// Arithmetic between the clocks of a compiled schedule (output frames, 48 kHz samples,
// source seconds), and the clock text of reports and messages.
#include <cstdint>
#include <string>

namespace DodedaZid {

namespace MediaMath {

// Math.round of a count computed from a document's times or numbers, as a whole number
// within ±(2^53 − 1) so that later sums of such counts cannot overflow. A value that is
// not finite or lies beyond that range throws StudioError(message).
std::int64_t roundedCount(double value, const std::string& message);
// The same with the fraction dropped toward zero.
std::int64_t truncatedCount(double value, const std::string& message);

} // namespace MediaMath

// Seconds as "mm:ss", or "hh:mm:ss" from one hour, with ".mmm" when ms is true; the
// seconds are first rounded to whole milliseconds, and a value that is not finite or is
// negative counts as 0.
std::string studioTime(double seconds, bool ms);

} // namespace DodedaZid
