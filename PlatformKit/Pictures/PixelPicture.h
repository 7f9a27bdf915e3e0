#pragma once
// A picture in memory as the drawing, movie and graphics code share it: 8-bit blue,
// green, red and alpha per pixel in that byte order, alpha premultiplied, rows from the
// top. Its byte layout is the one Cairo draws into and the movie decoder delivers.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PlatformKit {

struct PixelPicture {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next: a multiple of 64, so rows stay aligned for the
    // vector code of the pixel converters.
    std::ptrdiff_t stride = 0;
    std::vector<std::uint8_t> bytes;

    PixelPicture() = default;
    // A transparent picture.
    PixelPicture(int width, int height);

    std::uint8_t* row(int y) { return bytes.data() + y * stride; }
    const std::uint8_t* row(int y) const { return bytes.data() + y * stride; }
    bool empty() const { return width < 1 || height < 1; }

    // The row length for a width.
    static std::ptrdiff_t strideFor(int width);
};

} // namespace PlatformKit
