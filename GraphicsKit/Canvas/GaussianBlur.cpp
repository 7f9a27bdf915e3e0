#include "GraphicsKit/Canvas/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace GraphicsKit {

namespace {

// One box pass along a line of n samples of four channels each, `step` bytes apart: each
// output is the mean of the inputs from i − before to i + after.
void boxPass(std::uint8_t* line, int n, std::ptrdiff_t step, int before, int after, std::vector<std::uint32_t>& sums) {
    const int size = before + after + 1;
    sums.assign(static_cast<std::size_t>(n + 1) * 4, 0);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            sums[(i + 1) * 4 + c] = sums[i * 4 + c] + line[i * step + c];
    for (int i = 0; i < n; ++i) {
        const int from = std::max(0, i - before);
        const int to = std::min(n, i + after + 1);
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t total = sums[to * 4 + c] - sums[from * 4 + c];
            line[i * step + c] = static_cast<std::uint8_t>((total + size / 2) / size);
        }
    }
}

void blurAxis(PlatformKit::PixelPicture& picture, int d, bool horizontal) {
    std::vector<std::uint32_t> sums;
    const int lines = horizontal ? picture.height : picture.width;
    const int n = horizontal ? picture.width : picture.height;
    const std::ptrdiff_t step = horizontal ? 4 : picture.stride;
    for (int index = 0; index < lines; ++index) {
        std::uint8_t* line = horizontal ? picture.row(index) : picture.bytes.data() + index * 4;
        if (d % 2 == 1) {
            for (int pass = 0; pass < 3; ++pass)
                boxPass(line, n, step, d / 2, d / 2, sums);
        } else {
            boxPass(line, n, step, d / 2, d / 2 - 1, sums);
            boxPass(line, n, step, d / 2 - 1, d / 2, sums);
            boxPass(line, n, step, d / 2, d / 2, sums);
        }
    }
}

} // namespace

void gaussianBlur(PlatformKit::PixelPicture& picture, double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma) || picture.empty())
        return;
    const double boxSize = sigma * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5;
    const int d = static_cast<int>(std::min(boxSize, 4096.0));
    if (d < 2)
        return;
    blurAxis(picture, d, true);
    blurAxis(picture, d, false);
}

} // namespace GraphicsKit
