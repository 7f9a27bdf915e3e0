#include "GraphicsKit/Designs/DesignTextures.h"

#include <cstdint>
#include <memory>

namespace GraphicsKit {

namespace {

CanvasImage makeGrain() {
    constexpr int side = 256;
    auto picture = std::make_shared<PlatformKit::PixelPicture>(side, side);
    std::uint32_t state = 0x9E3779B9u;
    for (int y = 0; y < side; ++y) {
        std::uint8_t* row = picture->row(y);
        for (int x = 0; x < side; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const auto v = static_cast<std::uint8_t>(state >> 8);
            const std::uint8_t level = (state & 1) == 0 ? v : 0;
            // Grey specks: the colour bytes are alike in either channel order.
            row[x * 4 + 0] = level;
            row[x * 4 + 1] = level;
            row[x * 4 + 2] = level;
            row[x * 4 + 3] = v;
        }
    }
    return CanvasImage("grain", std::move(picture));
}

} // namespace

const CanvasImage& DesignTextures::grain() {
    static const CanvasImage picture = makeGrain();
    return picture;
}

} // namespace GraphicsKit
