#pragma once
// Arithmetic between the clocks of a compiled schedule (output frames, 48 kHz samples,
// source seconds), the even output size of a video, and the clock text of reports and
// messages.
#include <cstdint>
#include <optional>
#include <string>

namespace DodedaZid {

struct FrameRate;
struct Shot;

namespace MediaMath {

// Math.round of a count computed from a document's times or numbers, as a whole number
// within ±(2^53 − 1) so that later sums of such counts cannot overflow. A value that is
// not finite or lies beyond that range throws StudioError(message).
std::int64_t roundedCount(double value, const std::string& message);
// The same with the fraction dropped toward zero.
std::int64_t truncatedCount(double value, const std::string& message);
// The same two, giving none where they throw: for values that are skipped, not refused.
std::optional<std::int64_t> roundedCountOrNone(double value);
std::optional<std::int64_t> truncatedCountOrNone(double value);

// The source second a shot shows at one of its output frames (0 for its first): a hold's
// atSeconds; otherwise start plus the frame's time (at normal speed, or the shot's source
// span spread over its frames when sped), at most 0.0000001 s before the shot's end.
double sourceAtFrame(const Shot& shot, std::int64_t frame, const FrameRate& rate);
// Source seconds per output frame of a shot.
double shotStep(const Shot& shot, const FrameRate& rate);

struct Dimensions {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const Dimensions&) const = default;
};
// The even video size (each side at least 2) of a picture scaled down to at most
// maxHeight (0 or less: no limit); never scaled up. Throws StudioError "Invalid video
// dimensions." for a side that is not a finite number above 0 or does not fit a count.
Dimensions fitDimensions(double width, double height, double maxHeight);

} // namespace MediaMath

// Seconds as "mm:ss", or "hh:mm:ss" from one hour, with ".mmm" when ms is true; the
// seconds are first rounded to whole milliseconds, and a value that is not finite or is
// negative counts as 0.
std::string studioTime(double seconds, bool ms);

} // namespace DodedaZid
