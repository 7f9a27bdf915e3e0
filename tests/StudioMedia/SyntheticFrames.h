#pragma once
// Known test pictures for the scaler and the box search: their luma planes, and the same
// planes as yuv420p frames with neutral chroma.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace WendlorinTests::SyntheticFrames {

inline const std::array<std::pair<int, int>, 4> sizes = {{{2880, 1620}, {1920, 1080}, {1440, 900}, {3024, 1964}}};

enum class Kind { bars = 0, ramps = 1, noise = 2, limitedBlocks = 3 };
inline const std::array<Kind, 4> allKinds = {Kind::bars, Kind::ramps, Kind::noise, Kind::limitedBlocks};

inline std::optional<Kind> kind(int rawValue) {
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<Kind>(rawValue);
}

inline std::vector<std::uint8_t> luma(Kind kind, int width, int height) {
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(width) * height);
    std::uint32_t s = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = 0;
            switch (kind) {
            case Kind::bars:
                v = (y / 37 + x / ((x / 64) % 9 + 1)) % 3 != 0 ? 255 : static_cast<std::uint8_t>((y + 13 * x) % 40);
                break;
            case Kind::ramps:
                v = static_cast<std::uint8_t>((y + x / 97) % 256);
                break;
            case Kind::noise:
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                v = static_cast<std::uint8_t>(s >> 24);
                break;
            case Kind::limitedBlocks:
                v = static_cast<std::uint8_t>((17 * (y / 5) + 31 * (x / 3)) % 220 + 16);
                break;
            }
            plane[static_cast<std::size_t>(y) * width + x] = v;
        }
    return plane;
}

inline std::vector<std::uint8_t> yuv420p(Kind kind, int width, int height) {
    auto frame = luma(kind, width, height);
    const std::size_t chroma = static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2);
    frame.resize(frame.size() + 2 * chroma, 128);
    return frame;
}

} // namespace WendlorinTests::SyntheticFrames
