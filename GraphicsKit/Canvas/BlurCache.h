#pragma once
// The blurred images of the canvas's blur filter: a source picture scaled to a pixel size
// and blurred with a Gaussian, with a margin of ⌈3σ⌉ on each side. One process-wide cache
// keeps the last few (at most 9, emptied whole when full), keyed by the source's identity,
// the size and σ.
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

namespace GraphicsKit {

class BlurCache {
public:
    static BlurCache& shared();

    // The source scaled to width × height and blurred, (width + 2e) × (height + 2e) with
    // e = ⌈3σ⌉; none when the picture would be unreasonably large.
    CGImage image(const CGImage& source, std::int64_t width, std::int64_t height, double sigma);
    std::size_t count() const;

    // The part of the blurred picture from (left, top) of the scaled source, of the given
    // size, with its margin; what image() makes when the part is the whole.
    static CGImage blurredPart(const PlatformKit::PixelPicture& source, std::int64_t width, std::int64_t height,
                               double sigma, std::int64_t left, std::int64_t top, std::int64_t partWidth,
                               std::int64_t partHeight);
    static std::int64_t margin(double sigma);

private:
    using Key = std::tuple<const PlatformKit::PixelPicture*, std::int64_t, std::int64_t, double>;
    struct Entry {
        CGImage source;
        CGImage blurred;
    };
    mutable std::mutex lock_;
    std::map<Key, Entry> entries_;
};

} // namespace GraphicsKit
