#pragma once
// The pointer's place and shape as takes record them, and the floating-point rectangle
// of capture coordinates.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

// A pointer position in the capture's point coordinates (or the movie's pixels).
struct CursorPoint {
    double x = 0;
    double y = 0;

    static CursorPoint fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool isFinite() const;

    bool operator==(const CursorPoint&) const = default;
};

enum class CursorShape { arrow, ibeam, pointer, grab, grabbing, crosshair, resizeEW, resizeNS, resizeNESW, resizeNWSE, notAllowed };
std::string_view toString(CursorShape);
std::optional<CursorShape> parseCursorShape(std::string_view);

struct CoordinateRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static CoordinateRect fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    // A positive size and finite edges.
    bool isValid() const;

    bool operator==(const CoordinateRect&) const = default;
};

} // namespace RecordingCore
