#pragma once
// Scaling a picture to a destination rectangle on a bitmap's pixel grid with our own
// separable filters: strong reductions go through 2 × 2 box halvings and then a triangle
// filter, enlargements through a cubic (Mitchell–Netravali, B = C = 1/3) filter. Only the
// window of whole bitmap pixels the rectangle touches is produced, its edge pixels faded by
// the share the rectangle covers. Pictures are the shared premultiplied layout.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace GraphicsKit::ImageResampling {

struct Window {
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Window&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct Rendered {
    std::int64_t x = 0;
    std::int64_t y = 0;
    PlatformKit::PixelPicture pixels;
};

// The window's pixels, or none for an empty, non-finite or entirely off-bitmap rectangle.
std::optional<Rendered> render(const PlatformKit::PixelPicture& picture, const Rect& rect, std::int64_t canvasWidth,
                               std::int64_t canvasHeight);
// The window's pixels filtered from source with a kernel of distance in source pixels.
PlatformKit::PixelPicture separable(const PlatformKit::PixelPicture& source, const Rect& rect, const Window& window,
                                    int taps, const std::function<double(double)>& kernel);
// Fades the window's edge pixels by the share of each that the rectangle covers.
void applyCoverage(PlatformKit::PixelPicture& pixels, const Rect& rect, const Window& window);
// One 2 × 2 box halving; an odd last column or row is dropped.
PlatformKit::PixelPicture halved(const PlatformKit::PixelPicture& picture);

double cubic(double d);
double triangle(double d);

} // namespace GraphicsKit::ImageResampling
