#pragma once
// The camera's pace of a framing: a style word, and the ten numbers that the framing
// checks, the glide rule and the camera planner hold a style's shots to.
#include <array>
#include <optional>
#include <string_view>

namespace DodedaZid {

// The numbers of one pace. A pace made without arguments has the calm numbers.
struct FramingPace {
    double shortestShot = 1.2;            // seconds each view should at least stand
    double shortestOpening = 0.5;         // seconds the scene's first view should at least stand
    double movesPerMinute = 10;           // camera moves a minute above which a framing is restless
    double suggestedMovesPerMinute = 6;   // camera moves a minute suggested for the style
    double fadeSeconds = 0.7;             // seconds a fade takes
    double shortestGlide = 0.8;           // fewest seconds a glide takes
    double longestGlide = 2.4;            // most seconds a glide takes
    double glideBase = 0.7;               // seconds of a glide before its distance and zoom add to it
    double panLimit = 75.0 / 136.0;       // the pan-speed limit of the glide rule
    double followRate = 3.5;              // the rate at which a following view follows

    // The pace of calm, the default style, and of promo, for short promotional videos.
    static const FramingPace& calm();
    static const FramingPace& promo();

    // The length below which the framing compiler does not keep a shot: five sixths of
    // the shortest shot.
    double shortestKept() const { return shortestShot * 5 / 6; }

    bool operator==(const FramingPace&) const = default;
};

enum class FramingStyle { calm, lively, promo };

inline constexpr std::array<FramingStyle, 3> allFramingStyles = {FramingStyle::calm, FramingStyle::lively,
                                                                  FramingStyle::promo};

std::string_view toString(FramingStyle style);
// Exactly "calm", "lively" or "promo"; any other word (also "Promo") gives none.
std::optional<FramingStyle> parseFramingStyle(std::string_view word);
// The pace a style stands for; lively is calm with ten suggested moves a minute.
const FramingPace& pace(FramingStyle style);

} // namespace DodedaZid
