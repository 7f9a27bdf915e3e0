#pragma once
// The one rectangle of framing and drawing, in a recording's pixels: a camera view, a
// click target, a private area, an annotation's target.
#include "DodedaZid/JSON/JSONValue.h"

namespace DodedaZid {

struct FrameRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // [x, y, width, height], each rounded to hundredths of a pixel (halves away from zero).
    JSONValue json() const;

    bool operator==(const FrameRect&) const = default;
};

// A number rounded to hundredths, halves away from zero: the precision rectangles are
// stored with.
double roundedToHundredths(double value);

} // namespace DodedaZid
