#include "Recorder/RecordingKit/FramePictures.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace RecordingKit {

std::vector<std::uint8_t> finalFrameSignature(const PixelPicture& picture) {
    if (picture.empty())
        return {};
    std::vector<std::uint8_t> signature;
    signature.reserve(signatureWidth * signatureHeight);
    for (int cellY = 0; cellY < signatureHeight; ++cellY) {
        // Every cell covers at least one row and one column, also of a tiny picture.
        const int top = cellY * picture.height / signatureHeight;
        const int bottom = std::max(top + 1, (cellY + 1) * picture.height / signatureHeight);
        for (int cellX = 0; cellX < signatureWidth; ++cellX) {
            const int left = cellX * picture.width / signatureWidth;
            const int right = std::max(left + 1, (cellX + 1) * picture.width / signatureWidth);
            double sum = 0;
            for (int y = top; y < bottom; ++y) {
                const std::uint8_t* pixel = picture.row(y) + left * 4;
                for (int x = left; x < right; ++x, pixel += 4)
                    sum += 0.2126 * pixel[2] + 0.7152 * pixel[1] + 0.0722 * pixel[0];
            }
            const double mean = sum / (static_cast<double>(bottom - top) * static_cast<double>(right - left));
            signature.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(mean), 0L, 255L)));
        }
    }
    return signature;
}

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string encodePNG(const PixelPicture& picture) {
    if (picture.empty())
        throw RecordingCore::RecordingError::io("Cannot encode an observation PNG.");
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
        throw RecordingCore::RecordingError::io("PNG encoding failed.");
    return bytes;
}

} // namespace RecordingKit
