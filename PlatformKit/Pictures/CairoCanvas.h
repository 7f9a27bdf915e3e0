#pragma once
// Cairo over the shared pictures, for the drawing code of the libraries above: a
// picture's bytes are exactly a Cairo ARGB32 image (premultiplied, native byte order on
// a little-endian machine), so Cairo draws into them and reads from them in place.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <cairo.h>

namespace PlatformKit {

// A drawing context on a picture.
class CairoCanvas {
public:
    explicit CairoCanvas(PixelPicture& picture)
        : surface_(cairo_image_surface_create_for_data(picture.bytes.data(), CAIRO_FORMAT_ARGB32,
                                                       picture.width, picture.height,
                                                       static_cast<int>(picture.stride))),
          context_(cairo_create(surface_)) {}
    ~CairoCanvas() {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
    }
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    bool ok() const {
        return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
               cairo_status(context_) == CAIRO_STATUS_SUCCESS;
    }
    cairo_t* context() const { return context_; }
    // Everything drawn is in the picture's bytes.
    void flush() const { cairo_surface_flush(surface_); }

private:
    cairo_surface_t* surface_;
    cairo_t* context_;
};

// A picture as a Cairo source, read in place.
class CairoSource {
public:
    explicit CairoSource(const PixelPicture& picture)
        : surface_(cairo_image_surface_create_for_data(const_cast<unsigned char*>(picture.bytes.data()),
                                                       CAIRO_FORMAT_ARGB32, picture.width, picture.height,
                                                       static_cast<int>(picture.stride))) {}
    ~CairoSource() { cairo_surface_destroy(surface_); }
    CairoSource(const CairoSource&) = delete;
    CairoSource& operator=(const CairoSource&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

} // namespace PlatformKit
