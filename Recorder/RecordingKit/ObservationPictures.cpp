#include "Recorder/RecordingKit/ObservationPictures.h"

#include "PlatformKit/Pictures/CairoCanvas.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace RecordingKit::ObservationPictures {

using PlatformKit::PixelPicture;

namespace {

// Pictures for the agent stay far below this; anything larger is refused, not allocated.
constexpr std::int64_t pixelLimit = std::int64_t(1) << 28;

bool drawable(int width, int height) {
    return width >= 1 && height >= 1 && width <= 32767 && height <= 32767 && std::int64_t(width) * height <= pixelLimit;
}

} // namespace

std::optional<PixelPicture> cropped(const PixelPicture& picture, int x, int y, int width, int height) {
    if (picture.empty() || x < 0 || y < 0 || width < 1 || height < 1 || x > picture.width - width ||
        y > picture.height - height)
        return std::nullopt;
    PixelPicture cut(width, height);
    for (int row = 0; row < height; ++row)
        std::memcpy(cut.row(row), picture.row(y + row) + std::ptrdiff_t(x) * 4, std::size_t(width) * 4);
    return cut;
}

std::optional<PixelPicture> scaled(const PixelPicture& picture, int width, int height, bool highQuality) {
    if (picture.empty() || !drawable(width, height))
        return std::nullopt;
    PixelPicture result(width, height);
    PlatformKit::CairoSource source(picture);
    PlatformKit::CairoCanvas canvas(result);
    if (!source.ok() || !canvas.ok())
        return std::nullopt;
    cairo_t* cr = canvas.context();
    cairo_scale(cr, double(width) / picture.width, double(height) / picture.height);
    cairo_set_source_surface(cr, source.surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, highQuality ? CAIRO_FILTER_BEST : CAIRO_FILTER_FAST);
    // The edges repeat the picture's own edge pixels instead of fading into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    canvas.flush();
    if (!canvas.ok())
        return std::nullopt;
    return result;
}

std::vector<std::uint8_t> greyThumbnail(const PixelPicture& picture, int width, int height) {
    const auto small = scaled(picture, width, height, false);
    if (!small)
        return {};
    std::vector<std::uint8_t> grey(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = small->row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            // Blue, green, red: the luma of the colour as drawn on black.
            grey[std::size_t(y) * width + x] =
                std::uint8_t(std::lround(0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]));
        }
    }
    return grey;
}

} // namespace RecordingKit::ObservationPictures
