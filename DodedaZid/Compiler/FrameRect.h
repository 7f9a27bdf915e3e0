#pragma once
// The one rectangle of framing and drawing, in a recording's pixels: a camera view, a
// click target, a private area, an annotation's target.
#include "DodedaZid/JSON/JSONValue.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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
    // The other rectangle lies inside this one grown by tolerance on every side.
    bool contains(const FrameRect& other, double tolerance) const {
        return other.x >= x - tolerance && other.y >= y - tolerance && other.maxX() <= maxX() + tolerance &&
               other.maxY() <= maxY() + tolerance;
    }
    // The interiors overlap on both axes; rectangles that only touch do not intersect.
    bool intersects(const FrameRect& o) const { return o.x < maxX() && x < o.maxX() && o.y < maxY() && y < o.maxY(); }
    // The smallest rectangle holding both.
    FrameRect united(const FrameRect& other) const;
    // The area of the common part.
    double overlap(const FrameRect& other) const;
    // The common part, its width and height raised to 0 when they would be negative.
    FrameRect clamped(const FrameRect& to) const;
    // Grown (d < 0) or shrunk (d > 0) by d on every side; no clamping.
    FrameRect insetBy(double d) const { return FrameRect{x + d, y + d, width - 2 * d, height - 2 * d}; }
    double area() const { return width * height; }

    // The bounding rectangle of points (anything with x and y); none for no points, and a
    // rectangle of size 0 × 0 for one.
    template <class Points>
    static std::optional<FrameRect> bounding(const Points& points) {
        auto it = std::begin(points);
        if (it == std::end(points))
            return std::nullopt;
        double minX = it->x, maxX = it->x, minY = it->y, maxY = it->y;
        for (; it != std::end(points); ++it) {
            minX = std::min(minX, it->x);
            maxX = std::max(maxX, it->x);
            minY = std::min(minY, it->y);
            maxY = std::max(maxY, it->y);
        }
        return FrameRect{minX, minY, maxX - minX, maxY - minY};
    }

    // An object with the numbers "x", "y", "width" and "height", or an array whose number
    // elements (others skipped) are exactly four; anything else fails with
    // "<path>: must be an object.".
    static FrameRect fromJSON(const JSONValue& json, const std::string& path);
    // [x, y, width, height], each rounded to hundredths of a pixel (halves away from zero).
    JSONValue json() const;

    bool operator==(const FrameRect&) const = default;
};

// The union of the rectangles from the first; none for an empty list.
std::optional<FrameRect> unionOf(const std::vector<FrameRect>& rects);

// A number rounded to hundredths, halves away from zero: the precision rectangles are
// stored with.
double roundedToHundredths(double value);
// The same rounding to any number of decimals (thousandths for take seconds, tenths for
// caret coordinates, four decimals for transition origins).
double roundedToDecimals(double value, int decimals);

} // namespace DodedaZid
