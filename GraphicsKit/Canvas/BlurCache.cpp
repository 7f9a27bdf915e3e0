#include "GraphicsKit/Canvas/BlurCache.h"

#include "GraphicsKit/Canvas/GaussianBlur.h"
#include "PlatformKit/Pictures/CairoCanvas.h"

#include <cmath>

namespace GraphicsKit {

namespace {

// The most pixels one blurred picture may have (a 256 MiB picture).
constexpr std::int64_t largestBlurred = std::int64_t(1) << 26;

} // namespace

BlurCache& BlurCache::shared() {
    static BlurCache cache;
    return cache;
}

std::int64_t BlurCache::margin(double sigma) { return static_cast<std::int64_t>(std::ceil(3 * sigma)); }

CGImage BlurCache::blurredPart(const PlatformKit::PixelPicture& source, std::int64_t width, std::int64_t height,
                               double sigma, std::int64_t left, std::int64_t top, std::int64_t partWidth,
                               std::int64_t partHeight) {
    if (!(sigma > 0) || !std::isfinite(sigma) || source.empty() || width < 1 || height < 1 || partWidth < 1 ||
        partHeight < 1 || sigma > 1e6)
        return nullptr;
    const std::int64_t e = margin(sigma);
    const std::int64_t outWidth = partWidth + 2 * e, outHeight = partHeight + 2 * e;
    if (outWidth > 32767 || outHeight > 32767 || outWidth * outHeight > largestBlurred)
        return nullptr;
    auto blurred = std::make_shared<PlatformKit::PixelPicture>(static_cast<int>(outWidth), static_cast<int>(outHeight));
    {
        PlatformKit::CairoCanvas canvas(*blurred);
        PlatformKit::CairoSource picture(source);
        cairo_t* cr = canvas.context();
        cairo_translate(cr, static_cast<double>(e - left), static_cast<double>(e - top));
        cairo_scale(cr, static_cast<double>(width) / source.width, static_cast<double>(height) / source.height);
        cairo_set_source_surface(cr, picture.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, 0, source.width, source.height);
        cairo_fill(cr);
        canvas.flush();
    }
    gaussianBlur(*blurred, sigma);
    return blurred;
}

CGImage BlurCache::image(const CGImage& source, std::int64_t width, std::int64_t height, double sigma) {
    if (!source)
        return nullptr;
    const Key key{source.get(), width, height, sigma};
    {
        std::lock_guard guard(lock_);
        if (const auto found = entries_.find(key); found != entries_.end() && found->second.source == source)
            return found->second.blurred;
    }
    CGImage blurred = blurredPart(*source, width, height, sigma, 0, 0, width, height);
    if (!blurred)
        return nullptr;
    std::lock_guard guard(lock_);
    if (entries_.size() >= 9)
        entries_.clear();
    entries_[key] = {source, blurred};
    return blurred;
}

std::size_t BlurCache::count() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

} // namespace GraphicsKit
