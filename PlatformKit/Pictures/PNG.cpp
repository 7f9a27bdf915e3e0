#include "PlatformKit/Pictures/PNG.h"

#include "PlatformKit/Pictures/CairoCanvas.h"

#include <cairo.h>

#include <cstring>
#include <stdexcept>

namespace PlatformKit {

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct ReadCursor {
    std::string_view bytes;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (cursor->bytes.size() < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes.data(), length);
    cursor->bytes.remove_prefix(length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string encodePNG(const PixelPicture& picture) {
    if (picture.empty())
        throw std::invalid_argument("Cannot encode an empty picture as PNG.");
    // Cairo only reads the pixels for the encoding.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(picture.bytes.data()), CAIRO_FORMAT_ARGB32, picture.width, picture.height,
        static_cast<int>(picture.stride));
    std::string bytes;
    const cairo_status_t status = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS
                                      ? cairo_surface_write_to_png_stream(surface, appendBytes, &bytes)
                                      : cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("PNG encoding failed.");
    return bytes;
}

PixelPicture decodePNG(std::string_view bytes) {
    ReadCursor cursor{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &cursor);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("Not a readable PNG picture.");
    }
    PixelPicture picture(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    {
        CairoCanvas canvas(picture);
        cairo_set_operator(canvas.context(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(canvas.context(), surface, 0, 0);
        cairo_paint(canvas.context());
        canvas.flush();
    }
    cairo_surface_destroy(surface);
    return picture;
}

} // namespace PlatformKit
