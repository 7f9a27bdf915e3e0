#include "Recorder/RecordingCore/CursorGeometry.h"

#include <array>
#include <cmath>

namespace RecordingCore {

CursorPoint CursorPoint::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredNumber("x"), reader.requiredNumber("y")};
}

JSONValue CursorPoint::json() const { return RecordWriter().set("x", x).set("y", y); }

bool CursorPoint::isFinite() const { return std::isfinite(x) && std::isfinite(y); }

namespace {
constexpr std::array<std::string_view, 11> shapeWords = {"arrow",     "ibeam",       "pointer",     "grab",
                                                         "grabbing",  "crosshair",   "resize-ew",   "resize-ns",
                                                         "resize-nesw", "resize-nwse", "not-allowed"};
}

std::string_view toString(CursorShape shape) { return shapeWords[static_cast<std::size_t>(shape)]; }

std::optional<CursorShape> parseCursorShape(std::string_view word) {
    return caseOfWord<CursorShape>(shapeWords, word);
}

CoordinateRect CoordinateRect::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredNumber("x"), reader.requiredNumber("y"), reader.requiredNumber("width"),
            reader.requiredNumber("height")};
}

JSONValue CoordinateRect::json() const {
    return RecordWriter().set("x", x).set("y", y).set("width", width).set("height", height);
}

bool CoordinateRect::isValid() const {
    return width > 0 && height > 0 && std::isfinite(x) && std::isfinite(y) && std::isfinite(width) &&
           std::isfinite(height) && std::isfinite(x + width) && std::isfinite(y + height);
}

} // namespace RecordingCore
