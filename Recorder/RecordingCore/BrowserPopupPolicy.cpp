#include "Recorder/RecordingCore/BrowserPopupPolicy.h"

#include "Recorder/RecordingCore/AppDialogPolicy.h"
#include "Recorder/RecordingCore/SharingIndicator.h"

namespace RecordingCore {

std::vector<std::uint32_t> BrowserPopupPolicy::included(const std::vector<Row>& rows, std::int32_t processID,
                                                        std::uint32_t pageWindowID, const CoordinateRect& page,
                                                        const CoordinateRect& picture,
                                                        const std::set<std::uint32_t>& windowsAtStart) {
    std::vector<std::uint32_t> popups;
    for (const auto& row : rows) {
        const auto& b = row.bounds;
        if (row.processID != processID || row.windowID == pageWindowID)
            continue;
        if (!b.isValid() || b.width < 2 || b.height < 2)
            continue;
        // Only the four comparisons: the picture need not itself be valid.
        if (!(b.x < picture.x + picture.width && picture.x < b.x + b.width && b.y < picture.y + picture.height &&
              picture.y < b.y + b.height))
            continue;
        if (row.layer <= 0 && windowsAtStart.contains(row.windowID))
            continue;
        if (SharingIndicator::covers(b, page))
            continue;
        popups.push_back(row.windowID);
    }
    return popups;
}

bool BrowserPopupPolicy::isMenu(std::int64_t layer) { return layer == AppDialogPolicy::menuLayer; }

} // namespace RecordingCore
