#pragma once
// The two application settings that the sharpness assessment of a take reads: the output
// video size and whether the person zooms into the work. The application's settings write
// them; the recorder only reads them.
#include "PlatformKit/Defaults/Defaults.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

namespace TutorialVideoSettings {

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const Size&) const = default;
};

inline constexpr std::string_view appIdentifier = "com.orvistrand.wendlorin";
inline constexpr std::string_view videoSizeKey = "videoSize";
inline constexpr std::string_view zoomKey = "zoomIntoWork";
inline constexpr Size defaultSize = {1920, 1080};

// The store the application keeps its settings in, as seen from a program with this
// identifier: the suite WENDLORIN_SETTINGS_SUITE names, else the application's own.
PlatformKit::Defaults appDefaults(std::optional<std::string_view> bundleIdentifier);
// The stored "videoSize" text ("1920x1080"); 1920 × 1080 when missing or unusable.
Size videoSize(const PlatformKit::Defaults& store);
// True when nothing is stored under "zoomIntoWork", else the store's Boolean reading.
bool zoomIntoWork(const PlatformKit::Defaults& store);
// A width and a height joined by an "x" (any case), each an integer with an optional sign
// and spaces around it; unreadable pieces are skipped. None unless exactly two integers
// were read and they are a valid size.
std::optional<Size> parse(std::string_view text);
// 320 to 7680 wide, 320 to 4320 high, both even.
bool valid(std::int64_t width, std::int64_t height);

} // namespace TutorialVideoSettings

} // namespace RecordingCore
