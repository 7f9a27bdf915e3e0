#pragma once
// A scene's framing: the canvas the recording is shown on, the pointer's look, the
// camera's shots keyed to the take's events, the motion blur of fast moves, the regions
// where actions' results show, and the style whose pace the shots are held to.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/FramingCanvas.h"
#include "DodedaZid/Model/FramingCursor.h"
#include "DodedaZid/Model/FramingRegion.h"
#include "DodedaZid/Model/FramingShot.h"
#include "DodedaZid/Model/FramingStyle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct Framing {
    FramingCanvas canvas = FramingCanvas::brand();
    std::optional<FramingCursor> cursor;  // none leaves the pointer to the brand
    std::vector<FramingShot> shots;       // at most 300 when read
    // A shutter fraction from 0 to 1; none lets the framing compiler use 0.5.
    std::optional<double> motionBlur;
    std::vector<FramingRegion> regions;  // at most 100 when read
    std::optional<FramingStyle> style;   // none is calm

    // The first region, in list order, of the action with that event id.
    std::optional<FramingRegion> result(std::string_view event) const;

    static Framing fromJSON(const JSONValue& json, const std::string& path);
    // "canvas" and "shots" always; "cursor", "motionBlur", "regions" and "style" when set
    // (regions when not empty).
    JSONValue json() const;

    bool operator==(const Framing&) const = default;
};

} // namespace DodedaZid
