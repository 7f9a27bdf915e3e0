#pragma once
// The controls a bound page shows (links, buttons, fields, selects, labels, headings and
// elements with an interactive role): each with its name, role and the part of its box
// inside the viewport, in the page's CSS pixels.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

struct CDPPageControl {
    static constexpr std::size_t maximumControls = 1500;
    static constexpr std::size_t maximumLabel = 300;
    static constexpr std::size_t maximumRole = 40;

    std::string label;
    std::string role;
    CoordinateRect rect;

    CDPPageControl() = default;
    CDPPageControl(std::string label, std::string role, CoordinateRect rect)
        : label(std::move(label)), role(std::move(role)), rect(rect) {}

    bool operator==(const CDPPageControl&) const = default;
};

struct CDPPageControls {
    std::vector<CDPPageControl> controls;
    // False when the page stopped at the limit or could not query its controls.
    bool complete = false;

    // The controls script's value; malformed entries are dropped one by one. Throws
    // RecordingError interrupted "The page's controls could not be read." when the value
    // holds no list.
    static CDPPageControls parse(const CDPJSON& value);

    bool operator==(const CDPPageControls&) const = default;
};

} // namespace RecordingCore
