#include "Recorder/RecordingCore/CaretSampling.h"

#include "Recorder/RecordingCore/MoviePixels.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace RecordingCore {

namespace CaretTrack {

std::optional<CoordinateRect> movieRect(const CoordinateRect& caret, const CaptureTransform& transform) {
    if (!std::isfinite(caret.x) || !std::isfinite(caret.y) || !std::isfinite(caret.width) ||
        !std::isfinite(caret.height) || caret.width < 0 || !(caret.height > 0) || caret.height > 1000)
        return std::nullopt;
    const double width = std::max(caret.width, 1.0);
    const CoordinateRect widened{caret.x + caret.width / 2 - width / 2, caret.y, width, caret.height};
    return MoviePixels::rect(widened, transform);
}

std::optional<std::string> details(const CoordinateRect& rect) {
    try {
        return encodeCompact(rect.json());
    } catch (const RecordingError&) {
        return std::nullopt;
    }
}

} // namespace CaretTrack

CaretReadBudget::CaretReadBudget(std::int64_t slowNanoseconds)
    : slowNanoseconds(std::max<std::int64_t>(slowNanoseconds, 1000000)) {}

bool CaretReadBudget::allows(std::int64_t now, std::optional<std::int64_t> due) const {
    if (stopped)
        return false;
    if (!due)
        return true;
    return *due - now >= reserveNanoseconds();
}

void CaretReadBudget::note(std::int64_t started, std::int64_t ended) {
    std::int64_t elapsed = 0;
    if (__builtin_sub_overflow(ended, started, &elapsed))
        elapsed = ended > started ? INT64_MAX : 0;
    elapsed = std::max<std::int64_t>(elapsed, 0);
    std::int64_t sum = 0;
    if (__builtin_add_overflow(expectedNanoseconds, elapsed, &sum))
        sum = INT64_MAX;
    expectedNanoseconds = sum < 2000000 ? 1000000 : sum / 2;
    if (elapsed > slowNanoseconds)
        stopped = true;
}

} // namespace RecordingCore
