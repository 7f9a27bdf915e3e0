#pragma once
// An SVG drawing read once and drawn, scaled, into pictures, through librsvg. The text is
// read without a base address, so the drawing never loads other files or addresses.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <memory>
#include <stdexcept>
#include <string_view>

typedef struct _RsvgHandle RsvgHandle;

namespace PlatformKit {

class SVGDrawingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SVGDrawing {
public:
    // Throws SVGDrawingError when the bytes are not a valid SVG drawing.
    explicit SVGDrawing(std::string_view bytes);
    ~SVGDrawing();
    SVGDrawing(const SVGDrawing&) = delete;
    SVGDrawing& operator=(const SVGDrawing&) = delete;

    // The drawing's own size in pixels: its width and height attributes in CSS pixels,
    // else the size of its viewBox; 0 × 0 when it states neither.
    double width() const { return width_; }
    double height() const { return height_; }

    // Draws the whole drawing into the rectangle of the picture; false when the drawing
    // could not be rendered.
    bool draw(PixelPicture& picture, double x, double y, double width, double height) const;

private:
    RsvgHandle* handle_ = nullptr;
    double width_ = 0;
    double height_ = 0;
};

} // namespace PlatformKit
