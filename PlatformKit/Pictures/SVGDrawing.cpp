#include "PlatformKit/Pictures/SVGDrawing.h"

#include "PlatformKit/Pictures/CairoCanvas.h"

#include <librsvg/rsvg.h>

namespace PlatformKit {

SVGDrawing::SVGDrawing(std::string_view bytes) {
    GError* error = nullptr;
    // No base file: references to other files or addresses stay unresolved.
    handle_ = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!handle_) {
        if (error)
            g_error_free(error);
        throw SVGDrawingError("Not a valid SVG drawing.");
    }
    gdouble width = 0, height = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle_, &width, &height)) {
        width_ = width;
        height_ = height;
    } else {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength lengthWidth, lengthHeight;
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle_, &hasWidth, &lengthWidth, &hasHeight, &lengthHeight, &hasViewBox,
                                             &viewBox);
        if (hasViewBox) {
            width_ = viewBox.width;
            height_ = viewBox.height;
        }
    }
}

SVGDrawing::~SVGDrawing() {
    if (handle_)
        g_object_unref(handle_);
}

bool SVGDrawing::draw(PixelPicture& picture, double x, double y, double width, double height) const {
    CairoCanvas canvas(picture);
    if (!canvas.ok())
        return false;
    const RsvgRectangle viewport{x, y, width, height};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle_, canvas.context(), &viewport, &error);
    if (error)
        g_error_free(error);
    canvas.flush();
    return drawn && canvas.ok();
}

} // namespace PlatformKit
