#pragma once
// The small indicator window that sits over the top-left corner of another window while
// the screen is shared. Window lists of the recorder drop every window it recognises: it
// never belongs to a take.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <vector>

namespace RecordingCore {

struct SharingIndicator {
    // Whether the candidate covers the window's corner: both valid, the candidate at most
    // 120 × 40 points, starting at most one point above or left of the window's origin,
    // ending within 160 points right of and 60 points below it, and smaller than the
    // window in at least one dimension.
    static bool covers(const CoordinateRect& candidate, const CoordinateRect& window);
    // Whether the candidate covers any of the windows other than those identical to it.
    static bool isIndicator(const CoordinateRect& candidate, const std::vector<CoordinateRect>& windows);
};

} // namespace RecordingCore
