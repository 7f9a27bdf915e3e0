#include "Recorder/RecordingKit/FilterStill.h"

#include "PlatformKit/X11/AreaCapture.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/ObservationPictures.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

using RecordingCore::CoordinateRect;
using RecordingCore::RecordingError;

std::optional<CoordinateRect> filterArea(const CaptureFilter& filter, const std::optional<CoordinateRect>& sourceRect,
                                         const std::vector<PlatformKit::SystemWindow>& windows) {
    double originX = filter.displayFrame.x;
    double originY = filter.displayFrame.y;
    CoordinateRect whole{filter.displayFrame.x, filter.displayFrame.y, filter.displayFrame.width,
                         filter.displayFrame.height};
    if (filter.kind == CaptureFilter::Kind::window) {
        const auto window = std::find_if(windows.begin(), windows.end(), [&](const PlatformKit::SystemWindow& w) {
            return w.number == filter.windowID;
        });
        if (window == windows.end())
            return std::nullopt;
        originX = window->frame.x;
        originY = window->frame.y;
        whole = {window->frame.x, window->frame.y, window->frame.width, window->frame.height};
    }
    if (!sourceRect)
        return whole;
    return CoordinateRect{originX + sourceRect->x, originY + sourceRect->y, sourceRect->width, sourceRect->height};
}

PlatformKit::AreaCapture::Include filterInclude(const CaptureFilter& filter) {
    PlatformKit::AreaCapture::Include include;
    switch (filter.kind) {
    case CaptureFilter::Kind::window:
        include = [id = filter.windowID](const PlatformKit::SystemWindow& w) { return w.number == id; };
        break;
    case CaptureFilter::Kind::displayIncludingWindows:
        include = [ids = filter.windows](const PlatformKit::SystemWindow& w) {
            return std::find(ids.begin(), ids.end(), w.number) != ids.end();
        };
        break;
    case CaptureFilter::Kind::displayIncludingApplications:
        include = [apps = filter.applications, except = filter.exceptedWindows](const PlatformKit::SystemWindow& w) {
            return w.processID && std::find(apps.begin(), apps.end(), *w.processID) != apps.end() &&
                   std::find(except.begin(), except.end(), w.number) == except.end();
        };
        break;
    case CaptureFilter::Kind::displayExcludingWindows:
        include = [except = filter.exceptedWindows](const PlatformKit::SystemWindow& w) {
            return std::find(except.begin(), except.end(), w.number) == except.end();
        };
        break;
    }
    return include;
}

PlatformKit::PixelPicture filterStill(const CaptureFilter& filter, const std::optional<CoordinateRect>& sourceRect,
                                      int width, int height, const std::vector<PlatformKit::SystemWindow>& windows) {
    const auto area = filterArea(filter, sourceRect, windows);
    if (!area)
        throw RecordingError::io("The recorded window is gone; no picture was taken.");
    if (!area->isValid() || width < 1 || height < 1)
        throw RecordingError::io("The picture's area is empty; no picture was taken.");
    const PlatformKit::AreaCapture::Include include = filterInclude(filter);
    // The X server draws one pixel per point: the area is taken at its own size, then
    // stretched to the size asked for.
    const int areaWidth = std::max(1, int(std::lround(area->width)));
    const int areaHeight = std::max(1, int(std::lround(area->height)));
    auto picture = PlatformKit::AreaCapture::picture({area->x, area->y, area->width, area->height}, areaWidth,
                                                     areaHeight, include);
    if (!picture)
        throw RecordingError::io("The display cannot be read; no picture was taken.");
    if (picture->width == width && picture->height == height)
        return std::move(*picture);
    auto stretched = ObservationPictures::scaled(*picture, width, height, true);
    if (!stretched)
        throw RecordingError::io("The picture cannot be scaled; no picture was taken.");
    return std::move(*stretched);
}

} // namespace RecordingKit
