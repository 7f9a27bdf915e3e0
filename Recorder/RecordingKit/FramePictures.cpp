#include "Recorder/RecordingKit/FramePictures.h"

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

} // namespace RecordingKit
