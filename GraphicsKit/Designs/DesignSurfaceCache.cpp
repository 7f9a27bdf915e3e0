#include "GraphicsKit/Designs/DesignSurfaceCache.h"

namespace GraphicsKit {

DesignSurfaceCache& DesignSurfaceCache::shared() {
    static DesignSurfaceCache cache;
    return cache;
}

std::size_t DesignSurfaceCache::KeyHash::operator()(const Key& key) const {
    std::size_t seed = key.kit.hash();
    auto feed = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    feed(std::hash<std::string>()(key.name));
    feed(std::hash<std::int64_t>()(key.width));
    feed(std::hash<std::int64_t>()(key.height));
    return seed;
}

CGImage DesignSurfaceCache::surface(const BrandKit& kit, const std::string& name, std::int64_t width,
                                    std::int64_t height, const Sources& sources,
                                    const std::function<CGImage()>& draw) {
    Key key{kit, name, width, height};
    {
        std::lock_guard guard(lock_);
        const auto found = entries_.find(key);
        if (found != entries_.end() && found->second.sources == sources)
            return found->second.image;
    }
    CGImage image = draw();
    std::lock_guard guard(lock_);
    if (entries_.size() >= capacity)
        entries_.clear();
    entries_.insert_or_assign(std::move(key), Entry{sources, image});
    return image;
}

std::size_t DesignSurfaceCache::count() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

} // namespace GraphicsKit
