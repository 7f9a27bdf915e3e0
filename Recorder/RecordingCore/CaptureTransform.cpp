#include "Recorder/RecordingCore/CaptureTransform.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore {

CaptureTransform CaptureTransform::checked(double x, double y, double width, double height,
                                           std::int64_t pixelWidth, std::int64_t pixelHeight) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) ||
        !(width > 0) || !(height > 0) || pixelWidth < 1 || pixelHeight < 1)
        throw RecordingError::invalid("Invalid capture geometry.");
    return {x, y, width, height, pixelWidth, pixelHeight};
}

bool CaptureTransform::contains(const CursorPoint& point) const {
    return x <= point.x && point.x < x + width && y <= point.y && point.y < y + height;
}

CursorPoint CaptureTransform::videoPoint(const CursorPoint& point) const {
    return {(point.x - x) * static_cast<double>(pixelWidth) / width,
            (point.y - y) * static_cast<double>(pixelHeight) / height};
}

CaptureTransform CaptureTransform::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredNumber("x"),         reader.requiredNumber("y"),
            reader.requiredNumber("width"),     reader.requiredNumber("height"),
            reader.requiredInt64("pixelWidth"), reader.requiredInt64("pixelHeight")};
}

JSONValue CaptureTransform::json() const {
    return RecordWriter()
        .set("x", x)
        .set("y", y)
        .set("width", width)
        .set("height", height)
        .set("pixelWidth", jsonInteger(pixelWidth))
        .set("pixelHeight", jsonInteger(pixelHeight));
}

bool contains(const CoordinateRect& rect, const CursorPoint& point) {
    return rect.isValid() && point.isFinite() && rect.x <= point.x && point.x < rect.x + rect.width &&
           rect.y <= point.y && point.y < rect.y + rect.height;
}

CoordinateRect padded(const CoordinateRect& crop, double padding, const CoordinateRect& bounds) {
    if (!crop.isValid() || !bounds.isValid() || !std::isfinite(padding) || !(padding >= 0) || padding > 2000)
        throw RecordingError::invalid("Invalid crop or padding.");
    const double left = std::max(bounds.x, crop.x - padding);
    const double top = std::max(bounds.y, crop.y - padding);
    const double right = std::min((crop.x + crop.width) + padding, bounds.x + bounds.width);
    const double bottom = std::min((crop.y + crop.height) + padding, bounds.y + bounds.height);
    const CoordinateRect result{left, top, right - left, bottom - top};
    if (!result.isValid())
        throw RecordingError::invalid("Crop does not intersect the selected display.");
    return result;
}

} // namespace RecordingCore
