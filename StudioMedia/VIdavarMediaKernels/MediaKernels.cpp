#include "StudioMedia/VIdavarMediaKernels/MediaKernels.h"

#include <algorithm>
#include <cstdlib>

extern "C" {

void sm_hscale_row(const uint8_t* src, int16_t* dst, int32_t dstWidth, const int16_t* coefficients,
                   const int32_t* positions, int32_t filterSize, int32_t rangeCode) {
    for (int32_t i = 0; i < dstWidth; ++i) {
        const uint8_t* from = src + positions[i];
        const int16_t* taps = coefficients + static_cast<std::ptrdiff_t>(i) * filterSize;
        int32_t acc = 0;
        for (int32_t j = 0; j < filterSize; ++j)
            acc += static_cast<int32_t>(from[j]) * taps[j];
        const int32_t shifted = acc >> 7;
        int32_t value = std::min(shifted, 32767);
        switch (rangeCode) {
        case SM_RANGE_LEGACY_TO_JPEG:
            value = (std::min(shifted, 30189) * 19077 - 39057361) >> 14;
            break;
        case SM_RANGE_FFMPEG9:
            value = static_cast<int32_t>(
                std::min<int64_t>((static_cast<int64_t>(value) * 19078 - 39084288) >> 14, 32767));
            break;
        default:
            break;
        }
        dst[i] = static_cast<int16_t>(value);
    }
}

void sm_vscale_row(const int16_t* const* rows, const int16_t* coefficients, int32_t filterSize, uint8_t* dst,
                   int32_t dstWidth) {
    constexpr int32_t block = 256;
    int32_t acc[block];
    for (int32_t start = 0; start < dstWidth; start += block) {
        const int32_t count = std::min(block, dstWidth - start);
        std::fill(acc, acc + count, 262144);
        for (int32_t j = 0; j < filterSize; ++j) {
            const int16_t* row = rows[j] + start;
            const int32_t c = coefficients[j];
            for (int32_t x = 0; x < count; ++x)
                acc[x] += row[x] * c;
        }
        for (int32_t x = 0; x < count; ++x)
            dst[start + x] = static_cast<uint8_t>(std::clamp(acc[x] >> 19, 0, 255));
    }
}

int32_t sm_difference_bbox(const uint8_t* a, const uint8_t* b, int32_t width, int32_t height, int32_t threshold,
                           int32_t* x1, int32_t* x2, int32_t* y1, int32_t* y2) {
    int32_t left = width, right = -1, top = -1, bottom = -1;
    const auto changed = [threshold](uint8_t p, uint8_t q) { return std::abs(int32_t(p) - int32_t(q)) > threshold; };
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* ra = a + static_cast<std::ptrdiff_t>(y) * width;
        const uint8_t* rb = b + static_cast<std::ptrdiff_t>(y) * width;
        int32_t first = 0;
        while (first < width && !changed(ra[first], rb[first]))
            ++first;
        if (first == width)
            continue;
        int32_t last = width - 1;
        while (last > first && !changed(ra[last], rb[last]))
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return 0;
    *x1 = left;
    *x2 = right;
    *y1 = top;
    *y2 = bottom;
    return 1;
}

} // extern "C"
