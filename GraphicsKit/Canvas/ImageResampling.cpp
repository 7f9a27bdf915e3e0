#include "GraphicsKit/Canvas/ImageResampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace GraphicsKit::ImageResampling {

namespace {

struct Tap {
    std::int64_t index;
    double weight;
};

std::vector<std::vector<Tap>> tapsAlong(std::int64_t outputs, std::int64_t windowStart, double rectMin, double rectSize,
                                        std::int64_t sourceSize, int taps,
                                        const std::function<double(double)>& kernel) {
    const double scale = rectSize / static_cast<double>(sourceSize);
    const int half = taps / 2;
    std::vector<std::vector<Tap>> all(static_cast<std::size_t>(outputs));
    for (std::int64_t j = 0; j < outputs; ++j) {
        const double u = ((static_cast<double>(windowStart) - rectMin) + (static_cast<double>(j) + 0.5)) / scale - 0.5;
        const auto K = static_cast<std::int64_t>(std::floor(u));
        auto& list = all[static_cast<std::size_t>(j)];
        double sum = 0;
        for (std::int64_t k = K - half + 1; k <= K + half; ++k) {
            const double w = kernel(std::fabs(u - static_cast<double>(k)));
            if (w == 0)
                continue;
            list.push_back({std::clamp<std::int64_t>(k, 0, sourceSize - 1), w});
            sum += w;
        }
        if (sum == 0) {
            list.assign(1, {std::clamp<std::int64_t>(K, 0, sourceSize - 1), 1});
            continue;
        }
        for (auto& tap : list)
            tap.weight /= sum;
    }
    return all;
}

std::uint8_t toByte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

double coverage(double low, double high, std::int64_t pixel) {
    const double p = static_cast<double>(pixel);
    return std::max(0.0, std::min(high, p + 1) - std::max(low, p));
}

} // namespace

double cubic(double d) {
    if (d < 1)
        return (d * (d * (d * 7)) - d * (12 * d) + 16.0 / 3) / 6;
    if (d < 2)
        return (d * (12 * d) + d * (d * (d * (-7.0 / 3))) - d * 20 + 32.0 / 3) / 6;
    return 0;
}

double triangle(double d) { return std::max(0.0, 1 - d); }

PlatformKit::PixelPicture halved(const PlatformKit::PixelPicture& picture) {
    PlatformKit::PixelPicture result(picture.width / 2, picture.height / 2);
    for (int r = 0; r < result.height; ++r) {
        const std::uint8_t* top = picture.row(2 * r);
        const std::uint8_t* bottom = picture.row(2 * r + 1);
        std::uint8_t* out = result.row(r);
        for (int c = 0; c < result.width; ++c)
            for (int channel = 0; channel < 4; ++channel) {
                const int sum = top[8 * c + channel] + top[8 * c + 4 + channel] + bottom[8 * c + channel] +
                                bottom[8 * c + 4 + channel];
                out[4 * c + channel] = static_cast<std::uint8_t>((sum + 2) >> 2);
            }
    }
    return result;
}

PlatformKit::PixelPicture separable(const PlatformKit::PixelPicture& source, const Rect& rect, const Window& window,
                                    int taps, const std::function<double(double)>& kernel) {
    const double minX = std::min(rect.x, rect.x + rect.width);
    const double minY = std::min(rect.y, rect.y + rect.height);
    const auto columns = tapsAlong(window.width, window.x, minX, std::fabs(rect.width), source.width, taps, kernel);
    const auto rows = tapsAlong(window.height, window.y, minY, std::fabs(rect.height), source.height, taps, kernel);
    std::int64_t first = source.height, last = -1;
    for (const auto& row : rows)
        for (const auto& tap : row)
            first = std::min(first, tap.index), last = std::max(last, tap.index);
    const std::int64_t rangeRows = last - first + 1;
    std::vector<float> intermediate(static_cast<std::size_t>(window.width * rangeRows * 4));
    for (std::int64_t r = 0; r < rangeRows; ++r) {
        const std::uint8_t* line = source.row(static_cast<int>(first + r));
        for (std::int64_t j = 0; j < window.width; ++j) {
            double sums[4] = {0, 0, 0, 0};
            for (const auto& tap : columns[static_cast<std::size_t>(j)])
                for (int c = 0; c < 4; ++c)
                    sums[c] += tap.weight * line[tap.index * 4 + c];
            for (int c = 0; c < 4; ++c)
                intermediate[static_cast<std::size_t>((r * window.width + j) * 4 + c)] = static_cast<float>(sums[c]);
        }
    }
    PlatformKit::PixelPicture result(static_cast<int>(window.width), static_cast<int>(window.height));
    for (std::int64_t i = 0; i < window.height; ++i) {
        std::uint8_t* out = result.row(static_cast<int>(i));
        for (std::int64_t j = 0; j < window.width; ++j) {
            double sums[4] = {0, 0, 0, 0};
            for (const auto& tap : rows[static_cast<std::size_t>(i)])
                for (int c = 0; c < 4; ++c)
                    sums[c] += tap.weight *
                               intermediate[static_cast<std::size_t>(((tap.index - first) * window.width + j) * 4 + c)];
            const std::uint8_t alpha = toByte(sums[3]);
            out[j * 4 + 3] = alpha;
            for (int c = 0; c < 3; ++c)
                out[j * 4 + c] = std::min(toByte(sums[c]), alpha);
        }
    }
    return result;
}

void applyCoverage(PlatformKit::PixelPicture& pixels, const Rect& rect, const Window& window) {
    const double minX = std::min(rect.x, rect.x + rect.width), maxX = std::max(rect.x, rect.x + rect.width);
    const double minY = std::min(rect.y, rect.y + rect.height), maxY = std::max(rect.y, rect.y + rect.height);
    std::vector<double> across(static_cast<std::size_t>(window.width)), down(static_cast<std::size_t>(window.height));
    bool whole = true;
    for (std::int64_t i = 0; i < window.width; ++i)
        whole &= (across[static_cast<std::size_t>(i)] = coverage(minX, maxX, window.x + i)) >= 1;
    for (std::int64_t i = 0; i < window.height; ++i)
        whole &= (down[static_cast<std::size_t>(i)] = coverage(minY, maxY, window.y + i)) >= 1;
    if (whole)
        return;
    for (std::int64_t r = 0; r < window.height; ++r) {
        std::uint8_t* line = pixels.row(static_cast<int>(r));
        for (std::int64_t c = 0; c < window.width; ++c) {
            const double share = down[static_cast<std::size_t>(r)] * across[static_cast<std::size_t>(c)];
            if (share < 1)
                for (int channel = 0; channel < 4; ++channel)
                    line[c * 4 + channel] = toByte(share * line[c * 4 + channel]);
        }
    }
}

std::optional<Rendered> render(const PlatformKit::PixelPicture& picture, const Rect& rect, std::int64_t canvasWidth,
                               std::int64_t canvasHeight) {
    if (!(rect.width > 0) || !(rect.height > 0) || picture.empty())
        return std::nullopt;
    const double minX = rect.x, maxX = rect.x + rect.width, minY = rect.y, maxY = rect.y + rect.height;
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return std::nullopt;
    // Edges beyond the bitmap are cut before they become integers.
    const auto x0 = static_cast<std::int64_t>(std::max(0.0, std::floor(std::min(minX, 1e15))));
    const auto x1 = static_cast<std::int64_t>(std::min(static_cast<double>(canvasWidth), std::ceil(maxX)));
    const auto y0 = static_cast<std::int64_t>(std::max(0.0, std::floor(std::min(minY, 1e15))));
    const auto y1 = static_cast<std::int64_t>(std::min(static_cast<double>(canvasHeight), std::ceil(maxY)));
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;
    const Window window{x0, y0, x1 - x0, y1 - y0};
    const double sx = rect.width / picture.width, sy = rect.height / picture.height;
    PlatformKit::PixelPicture pixels;
    if (sx >= 1 && sy >= 1 && !(sx == 1 && sy == 1)) {
        pixels = separable(picture, rect, window, 4, cubic);
    } else {
        const PlatformKit::PixelPicture* source = &picture;
        PlatformKit::PixelPicture reduced;
        while (source->width > 1 && source->height > 1 && source->width / 2 >= rect.width - 1e-9 &&
               source->height / 2 >= rect.height - 1e-9) {
            reduced = halved(*source);
            source = &reduced;
        }
        pixels = separable(*source, rect, window, 2, triangle);
    }
    applyCoverage(pixels, rect, window);
    return Rendered{x0, y0, std::move(pixels)};
}

} // namespace GraphicsKit::ImageResampling
