#include "StudioMedia/Picture/LumaScaler.h"
#include "StudioMedia/VIdavarMediaKernels/MediaKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace StudioMedia {

namespace {

// Sizes up to this keep every intermediate of the filter arithmetic inside 64 bits.
constexpr std::int64_t largestSize = 1 << 20;

std::int64_t roundedDivision(std::int64_t a, std::int64_t b) {
    return (a >= 0 ? a + b / 2 : a - b / 2) / b;
}

} // namespace

SwsFilter SwsFilter::bicubic(std::int64_t S, std::int64_t D, std::int64_t one) {
    if (S < 3 || D < 1 || one == 0 || S > largestSize || D > largestSize || std::llabs(one) > (1 << 16))
        throw std::invalid_argument("A scaling filter needs at least 3 source and 1 destination samples.");
    const std::int64_t s = (S * 65536 + D / 2) / D;
    const bool downscaling = s > 65536;
    std::int64_t fone = std::int64_t(1) << 54;
    if (D <= S) {
        std::int64_t k = 0;
        for (std::int64_t q = S / D; q > 1; q >>= 1)
            ++k;
        fone = std::int64_t(1) << (54 - std::min<std::int64_t>(k, 8));
    }
    std::int64_t n;
    if (!downscaling)
        n = S >= 7 ? 5 : std::max<std::int64_t>(S - 2, 1);
    else
        n = std::max<std::int64_t>(std::min(1 + (4 * S + D - 1) / D, S - 2), 1);

    std::vector<std::int64_t> positions(static_cast<std::size_t>(D));
    std::vector<std::int64_t> taps(static_cast<std::size_t>(D * n));
    std::int64_t c = s - 65536;
    const std::int64_t divisor = (std::int64_t(1) << 54) / fone;
    for (std::int64_t i = 0; i < D; ++i) {
        const std::int64_t q0 = (c - (n - 2) * 65536) / 131072;
        positions[i] = q0;
        for (std::int64_t j = 0; j < n; ++j) {
            std::int64_t d = std::llabs((q0 + j) * 131072 - c) * 8192;
            if (downscaling)
                d = d * D / S;
            std::int64_t raw = 0;
            if (d < (std::int64_t(1) << 31)) {
                const std::int64_t d2 = (d * d) >> 30;
                const std::int64_t d3 = (d2 * d) >> 30;
                if (d < (std::int64_t(1) << 30))
                    raw = 140928618 * d3 - 241591914 * d2 + 108086391056891904;
                else
                    raw = -60397974 * d3 + 301989870 * d2 - 483183792 * d + 259407323074658304;
            }
            taps[i * n + j] = raw / divisor;
        }
        c += 2 * s;
    }

    // Trim near-zero taps, rows from the last to the first.
    const double cutoff = 0.002 * static_cast<double>(fone);
    std::int64_t size = 1;
    for (std::int64_t i = D - 1; i >= 0; --i) {
        std::int64_t* row = &taps[i * n];
        std::int64_t sum = 0;
        for (std::int64_t j = 0; j < n; ++j) {
            sum += std::llabs(row[0]);
            if (static_cast<double>(sum) > cutoff)
                break;
            if (i < D - 1 && positions[i] >= positions[i + 1])
                break;
            std::copy(row + 1, row + n, row);
            row[n - 1] = 0;
            ++positions[i];
        }
        std::int64_t kept = n;
        sum = 0;
        for (std::int64_t j = n - 1; j > 0; --j) {
            sum += std::llabs(row[j]);
            if (static_cast<double>(sum) > cutoff)
                break;
            --kept;
        }
        size = std::max(size, kept);
    }

    std::vector<std::int64_t> filter(static_cast<std::size_t>(D * size));
    for (std::int64_t i = 0; i < D; ++i)
        std::copy(&taps[i * n], &taps[i * n] + size, &filter[i * size]);

    // Borders: taps before the first or past the last source sample read that sample.
    for (std::int64_t i = 0; i < D; ++i) {
        std::int64_t* row = &filter[i * size];
        std::int64_t& p = positions[i];
        if (p < 0) {
            for (std::int64_t j = 1; j < size; ++j) {
                row[std::max<std::int64_t>(j + p, 0)] += row[j];
                row[j] = 0;
            }
            p = 0;
        }
        if (p + size > S) {
            const std::int64_t shift = p + std::min<std::int64_t>(size - S, 0);
            std::int64_t acc = 0;
            for (std::int64_t j = size - 1; j >= 0; --j)
                if (p + j >= S) {
                    acc += row[j];
                    row[j] = 0;
                }
            for (std::int64_t j = size - 1; j >= 0; --j)
                row[j] = j < shift ? 0 : row[j - shift];
            p -= shift;
            row[S - 1 - p] += acc;
        }
    }

    SwsFilter result;
    result.size = static_cast<std::int32_t>(size);
    result.positions.resize(static_cast<std::size_t>(D));
    result.coefficients.resize(static_cast<std::size_t>(D * size));
    for (std::int64_t i = 0; i < D; ++i) {
        const std::int64_t* row = &filter[i * size];
        std::int64_t sum = 0;
        for (std::int64_t j = 0; j < size; ++j)
            sum += row[j];
        sum = (sum + one / 2) / one;
        if (sum == 0)
            sum = 1;
        std::int64_t error = 0;
        for (std::int64_t j = 0; j < size; ++j) {
            const std::int64_t v = row[j] + error;
            const std::int64_t q = roundedDivision(v, sum);
            result.coefficients[i * size + j] = static_cast<std::int16_t>(static_cast<std::uint16_t>(q & 0xffff));
            error = v - q * sum;
        }
        result.positions[i] = static_cast<std::int32_t>(positions[i]);
    }
    return result;
}

LumaScaler::LumaScaler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height,
                       LumaRangeConversion range)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height), range_(range),
      horizontal_(SwsFilter::bicubic(sourceWidth, width, 16384)),
      vertical_(SwsFilter::bicubic(sourceHeight, height, 4096)) {}

std::int64_t LumaScaler::ffmpegHeight(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t width) {
    return 2 * ((sourceHeight * width + sourceWidth) / (2 * sourceWidth));
}

void LumaScaler::scale(const std::uint8_t* source, std::ptrdiff_t bytesPerRow, std::uint8_t* into) const {
    const std::size_t rowLength = static_cast<std::size_t>(width_);
    const auto store = std::make_unique<std::int16_t[]>(static_cast<std::size_t>(sourceHeight_) * rowLength);
    std::vector<bool> done(static_cast<std::size_t>(sourceHeight_), false);
    std::vector<const std::int16_t*> rows(static_cast<std::size_t>(vertical_.size));
    const auto code = static_cast<std::int32_t>(range_);
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t j = 0; j < vertical_.size; ++j) {
            const std::int32_t r = std::min(sourceHeight_ - 1, vertical_.positions[y] + j);
            std::int16_t* row = store.get() + static_cast<std::size_t>(r) * rowLength;
            if (!done[r]) {
                sm_hscale_row(source + r * bytesPerRow, row, width_, horizontal_.coefficients.data(),
                              horizontal_.positions.data(), horizontal_.size, code);
                done[r] = true;
            }
            rows[j] = row;
        }
        sm_vscale_row(rows.data(), vertical_.coefficients.data() + static_cast<std::size_t>(y) * vertical_.size,
                      vertical_.size, into + static_cast<std::size_t>(y) * rowLength, width_);
    }
}

} // namespace StudioMedia
