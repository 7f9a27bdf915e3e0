#pragma once
// The video's size in pixels, as a tutorial's output sets it and as the person's setting
// for new recordings and tutorials holds it.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace PlatformKit {
class Defaults;
}

namespace DodedaZid {

struct OutputSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    static const OutputSize fullHD;
    // The sizes the settings offer, in their order.
    static const std::array<OutputSize, 5> offered;

    // "WxH": lower-cased and split at every "x", empty pieces dropped; each piece that is
    // a decimal integer (optional sign, digits only, within 64 bits) counts and the others
    // are skipped; exactly two numbers give the size, width first.
    static std::optional<OutputSize> fromText(std::string_view text);
    static OutputSize fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    // "1920x1080".
    std::string text() const;
    // The sentence that refuses the size, or none when it is acceptable: at least 320 and
    // at most 7680 × 4320 on each side, both sides even.
    std::optional<std::string> problem() const;

    bool operator==(const OutputSize&) const = default;
};

struct OutputSizeHash {
    std::size_t operator()(const OutputSize& size) const noexcept {
        return std::hash<std::int64_t>{}(size.width) * 31 + std::hash<std::int64_t>{}(size.height);
    }
};

// The person's video size for new recordings and tutorials, under "videoSize".
namespace VideoSizePreference {

inline constexpr std::string_view key = "videoSize";

// The size stored in the store; one that does not parse or is refused gives 1920 × 1080.
OutputSize read(const PlatformKit::Defaults& defaults);
OutputSize app();
// Stores the size's text without a check.
void write(const OutputSize& size, PlatformKit::Defaults& defaults);

} // namespace VideoSizePreference

} // namespace DodedaZid
