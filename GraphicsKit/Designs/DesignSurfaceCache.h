#pragma once
// The process-wide store of still design surfaces: at most 12 pictures of a canvas's size,
// keyed by kit, surface name and canvas size, each valid while the kit's logo and watermark
// are the very pictures it was drawn with (it keeps them alive).
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace GraphicsKit {

class DesignSurfaceCache {
public:
    // The logo's and the watermark's pictures; compared by identity.
    using Sources = std::array<CGImage, 2>;
    static constexpr std::size_t capacity = 12;

    static DesignSurfaceCache& shared();

    // The stored picture of the key when drawn from the same sources, else draw()'s
    // picture, stored. A store that finds the cache full empties it first. The lock is
    // not held while drawing.
    CGImage surface(const BrandKit& kit, const std::string& name, std::int64_t width, std::int64_t height,
                    const Sources& sources, const std::function<CGImage()>& draw);
    std::size_t count() const;

private:
    struct Key {
        BrandKit kit;
        std::string name;
        std::int64_t width;
        std::int64_t height;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        Sources sources;
        CGImage image;
    };
    std::unordered_map<Key, Entry, KeyHash> entries_;
    mutable std::mutex lock_;
};

} // namespace GraphicsKit
