#include "Recorder/RecordingCore/SharingIndicator.h"

namespace RecordingCore {

bool SharingIndicator::covers(const CoordinateRect& c, const CoordinateRect& w) {
    // Every comparison fails on a NaN operand, as the indicator test must.
    return c.isValid() && w.isValid() && c.width <= 120 && c.height <= 40 && c.x >= w.x - 1 && c.y >= w.y - 1 &&
           c.x + c.width <= w.x + 160 && c.y + c.height <= w.y + 60 && (c.width < w.width || c.height < w.height);
}

bool SharingIndicator::isIndicator(const CoordinateRect& candidate, const std::vector<CoordinateRect>& windows) {
    for (const auto& window : windows)
        if (!(window == candidate) && covers(candidate, window))
            return true;
    return false;
}

} // namespace RecordingCore
