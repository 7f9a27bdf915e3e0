#include "Recorder/RecordingCore/MoviePixels.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore::MoviePixels {

namespace {
double toHalfPixel(double value) {
    return std::round(value * 2) / 2;
}
} // namespace

std::optional<CoordinateRect> rect(const CoordinateRect& rect, const CaptureTransform& transform) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height))
        return std::nullopt;
    const double pixelWidth = static_cast<double>(transform.pixelWidth);
    const double pixelHeight = static_cast<double>(transform.pixelHeight);
    const double scaleX = pixelWidth / transform.width;
    const double scaleY = pixelHeight / transform.height;
    const double left = std::max(0.0, (rect.x - transform.x) * scaleX);
    const double right = std::min(pixelWidth, (rect.x + rect.width - transform.x) * scaleX);
    const double top = std::max(0.0, (rect.y - transform.y) * scaleY);
    const double bottom = std::min(pixelHeight, (rect.y + rect.height - transform.y) * scaleY);
    // Written so that a NaN from the transform gives nothing.
    if (!(right - left >= 1) || !(bottom - top >= 1))
        return std::nullopt;
    return CoordinateRect{toHalfPixel(left), toHalfPixel(top), toHalfPixel(right - left),
                          toHalfPixel(bottom - top)};
}

double controlShareLimit(const std::optional<std::string>& role) {
    if (!role)
        return 0.5;
    for (auto container : containerRoles)
        if (*role == container)
            return 0.5;
    return 0.95;
}

bool isControl(const CoordinateRect& rect, const std::optional<std::string>& role, const CaptureTransform& transform) {
    const double share = (rect.width * rect.height) /
                         (static_cast<double>(transform.pixelWidth) * static_cast<double>(transform.pixelHeight));
    return share <= controlShareLimit(role);
}

} // namespace RecordingCore::MoviePixels
