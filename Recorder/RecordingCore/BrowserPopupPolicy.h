#pragma once
// Which of the browser's windows in front of a page window are its own popups (native
// option lists and menus) that belong in the take's picture while they are open. A pure
// function of window rows, front-most first.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <set>
#include <vector>

namespace RecordingCore {

struct BrowserPopupPolicy {
    struct Row {
        std::uint32_t windowID = 0;
        std::int32_t processID = 0;
        std::int64_t layer = 0;
        CoordinateRect bounds;

        bool operator==(const Row&) const = default;
    };

    // The window IDs of the browser's popups in row order: its other windows of at least
    // 2 × 2 points that overlap the picture, on a raised layer or new since watching
    // began, and that are no indicator over the page's corner.
    static std::vector<std::uint32_t> included(const std::vector<Row>& rows, std::int32_t processID,
                                               std::uint32_t pageWindowID, const CoordinateRect& page,
                                               const CoordinateRect& picture,
                                               const std::set<std::uint32_t>& windowsAtStart);
    // The layer of open menus.
    static bool isMenu(std::int64_t layer);
};

} // namespace RecordingCore
