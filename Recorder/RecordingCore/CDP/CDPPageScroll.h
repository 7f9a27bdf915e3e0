#pragma once
// How far a bound page is scrolled and how far it can scroll, in screen points.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <string>
#include <string_view>

namespace RecordingCore {

struct CDPPageScroll {
    double x = 0;
    double y = 0;
    double maxX = 0;
    double maxY = 0;

    // Whether a scroll in the direction ("down", "up", "right", anything else as "left")
    // has reached the end, within 1 point.
    bool atEnd(std::string_view direction) const;

    // Keys "x", "y", "max_x" and "max_y", all required.
    static CDPPageScroll fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPPageScroll&) const = default;
};

} // namespace RecordingCore
