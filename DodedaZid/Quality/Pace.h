#pragma once
// The pace limits of a kind of video: how long static and reading stretches stay, how
// long waits and silences run, how fast sped-up passages play, how long a hold lasts and
// how far apart narration lines are spoken.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

struct Pace {
    double staticKeepSeconds = 0.6;
    double readingKeepSeconds = 1.5;
    double maxWaitSeconds = 2.5;
    double maxSpeed = 8;
    double maxSilentStaticSeconds = 2;
    double maxOpeningSilenceSeconds = 1;
    double maxHoldSeconds = 8;
    double lineGapSeconds = 0.2;
    // The recommended running time of a video of the kind, for the agent to read.
    std::optional<std::string> length;

    // The six limits shared with the tutorial's quality contract, in their fixed order.
    static constexpr std::array<std::string_view, 6> qualityKeys = {
        "staticKeepSeconds", "readingKeepSeconds",     "maxWaitSeconds",
        "maxSpeed",          "maxSilentStaticSeconds", "maxOpeningSilenceSeconds"};

    // The pace of a tutorial whose kind of video is missing or unknown.
    static Pace base() { return Pace{}; }

    // The limit of that name among the eight; none for any other name.
    std::optional<double> value(std::string_view name) const {
        if (name == "staticKeepSeconds") return staticKeepSeconds;
        if (name == "readingKeepSeconds") return readingKeepSeconds;
        if (name == "maxWaitSeconds") return maxWaitSeconds;
        if (name == "maxSpeed") return maxSpeed;
        if (name == "maxSilentStaticSeconds") return maxSilentStaticSeconds;
        if (name == "maxOpeningSilenceSeconds") return maxOpeningSilenceSeconds;
        if (name == "maxHoldSeconds") return maxHoldSeconds;
        if (name == "lineGapSeconds") return lineGapSeconds;
        return std::nullopt;
    }

    bool operator==(const Pace&) const = default;
};

} // namespace DodedaZid
