// The readers of picture files that brand kits and imports hand in: PNG, JPEG and AVIF
// bytes are decoded or refused with the decoder's error, never beyond the pixel limit;
// SVG text is read or refused, and a drawing read has a size that is a number.
#include "tests/fuzz/FuzzSupport.h"

#include "PlatformKit/Pictures/ImageDecoding.h"
#include "PlatformKit/Pictures/SVGDrawing.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = WendlorinFuzz::text(data, size);
    try {
        const auto picture = PlatformKit::decodeImage(bytes);
        WendlorinFuzz::require(picture.width >= 1 && picture.height >= 1 && picture.width <= 32767 &&
                                   picture.height <= 32767,
                               "a decoded picture has a side outside 1 to 32767");
        WendlorinFuzz::require(std::uint64_t(picture.width) * std::uint64_t(picture.height) <=
                                   PlatformKit::maximumPicturePixels,
                               "a decoded picture is above the pixel limit");
        WendlorinFuzz::require(picture.bytes.size() == std::size_t(picture.stride) * std::size_t(picture.height),
                               "a decoded picture's bytes do not fill its rows");
    } catch (const PlatformKit::ImageDecodingError&) {
    }
    try {
        const PlatformKit::SVGDrawing drawing(bytes);
        WendlorinFuzz::require(!std::isnan(drawing.width()) && !std::isnan(drawing.height()),
                               "an SVG drawing's size is not a number");
        if (drawing.width() > 0 && drawing.height() > 0 && std::isfinite(drawing.width()) &&
            std::isfinite(drawing.height())) {
            PlatformKit::PixelPicture picture(16, 16);
            drawing.draw(picture, 0, 0, 16, 16);
        }
    } catch (const PlatformKit::SVGDrawingError&) {
    }
    return 0;
}
