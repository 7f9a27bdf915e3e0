#include "DodedaZid/Model/FramingStyle.h"

namespace DodedaZid {

const FramingPace& FramingPace::calm() {
    static const FramingPace pace{};
    return pace;
}

const FramingPace& FramingPace::promo() {
    static const FramingPace pace{
        .shortestShot = 0.6,
        .shortestOpening = 0.3,
        .movesPerMinute = 30,
        .suggestedMovesPerMinute = 24,
        .fadeSeconds = 0.35,
        .shortestGlide = 0.35,
        .longestGlide = 1.0,
        .glideBase = 0.3,
        .panLimit = 1.5,
        .followRate = 5.0,
    };
    return pace;
}

static const FramingPace& livelyPace() {
    static const FramingPace pace{.suggestedMovesPerMinute = 10};
    return pace;
}

std::string_view toString(FramingStyle style) {
    switch (style) {
    case FramingStyle::calm: return "calm";
    case FramingStyle::lively: return "lively";
    case FramingStyle::promo: return "promo";
    }
    return "calm";
}

std::optional<FramingStyle> parseFramingStyle(std::string_view word) {
    for (FramingStyle style : allFramingStyles)
        if (toString(style) == word)
            return style;
    return std::nullopt;
}

const FramingPace& pace(FramingStyle style) {
    switch (style) {
    case FramingStyle::calm: return FramingPace::calm();
    case FramingStyle::lively: return livelyPace();
    case FramingStyle::promo: return FramingPace::promo();
    }
    return FramingPace::calm();
}

} // namespace DodedaZid
