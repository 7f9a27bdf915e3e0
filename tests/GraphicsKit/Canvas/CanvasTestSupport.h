#pragma once
// Pictures of a canvas as a reader sees them: encoded to PNG and decoded again, then read
// pixel by pixel as unpremultiplied red, green, blue and alpha.
#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"
#include "PlatformKit/Pictures/CairoCanvas.h"
#include "PlatformKit/Pictures/PNG.h"

#include <array>
#include <cstdlib>

namespace CanvasTests {

using Pixel = std::array<int, 4>;

inline PlatformKit::PixelPicture decoded(GraphicsKit::CoreGraphicsCanvas& canvas) {
    return PlatformKit::decodePNG(PlatformKit::encodePNG(*canvas.makeImage()));
}

inline Pixel pixelAt(const PlatformKit::PixelPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.row(y) + x * 4;
    const int alpha = p[3];
    if (alpha == 0)
        return {0, 0, 0, 0};
    const auto plain = [alpha](int v) { return (v * 255 + alpha / 2) / alpha; };
    return {plain(p[2]), plain(p[1]), plain(p[0]), alpha};
}

inline bool near(const Pixel& a, const Pixel& b, int tolerance) {
    for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

// How many pixels differ by more than the tolerance in any channel.
inline int differences(const PlatformKit::PixelPicture& a, const PlatformKit::PixelPicture& b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 4; ++c)
                if (std::abs(a.row(y)[x * 4 + c] - b.row(y)[x * 4 + c]) > tolerance) {
                    ++count;
                    break;
                }
    return count;
}

// The columns that hold any ink, or {-1, -1}.
inline std::pair<int, int> inkedColumns(const PlatformKit::PixelPicture& picture) {
    int first = -1, last = -1;
    for (int x = 0; x < picture.width; ++x)
        for (int y = 0; y < picture.height; ++y)
            if (picture.row(y)[x * 4 + 3] > 0) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace CanvasTests
