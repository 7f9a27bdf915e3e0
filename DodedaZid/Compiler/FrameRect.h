#pragma once
// The one rectangle of framing and drawing, in a recording's pixels: a camera view, a
// click target, a private area, an annotation's target.
#include "DodedaZid/JSON/JSONValue.h"

#include <string>

namespace DodedaZid {

struct FrameRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }
    // A width of 0 or less, or a height that is not above 0.
    bool isEmpty() const { return width <= 0 || !(height > 0); }
    // The point lies inside or on an edge.
    bool contains(double px, double py) const { return x <= px && px <= maxX() && y <= py && py <= maxY(); }

    // An object with the numbers "x", "y", "width" and "height", or an array whose number
    // elements (others skipped) are exactly four; anything else fails with
    // "<path>: must be an object.".
    static FrameRect fromJSON(const JSONValue& json, const std::string& path);
    // [x, y, width, height], each rounded to hundredths of a pixel (halves away from zero).
    JSONValue json() const;

    bool operator==(const FrameRect&) const = default;
};

// A number rounded to hundredths, halves away from zero: the precision rectangles are
// stored with.
double roundedToHundredths(double value);
// The same rounding to any number of decimals (thousandths for take seconds, tenths for
// caret coordinates, four decimals for transition origins).
double roundedToDecimals(double value, int decimals);

} // namespace DodedaZid
