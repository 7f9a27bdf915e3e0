#pragma once
// The output frame rate of a tutorial: parsed from the frame-rate text of the output
// settings (30, 30000/1001), stored in the schedules as a JSON object, and used to turn
// output frames into 48 kHz samples and seconds into frames.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace DodedaZid {

struct FrameRate {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
    // Frames per second: numerator divided by denominator.
    double value = 0;
    // The rate as the person writes it: "30", or "30000/1001".
    std::string label;

    // Computes value and label; no checks (a zero denominator gives a value that is not finite).
    FrameRate(std::int64_t numerator, std::int64_t denominator);

    // A rate in lowest terms from "N" or "N/D", within 1 to 120 frames per second.
    static FrameRate parse(std::string_view text);
    // The four members as written; nothing is recomputed or checked.
    static FrameRate fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // The 48 kHz sample of an output frame (fractional frames allowed), rounded as Math.round.
    std::int64_t sample(std::int64_t frame) const;
    std::int64_t sample(double frame) const;
    // Output frames of a number of seconds, rounded as Math.round, never below 0.
    std::int64_t frames(double seconds) const;
    // Seconds per output frame.
    double step() const;

    bool operator==(const FrameRate&) const = default;

private:
    struct AsWritten {};
    FrameRate(AsWritten, std::int64_t numerator, std::int64_t denominator, double value, std::string label);
};

} // namespace DodedaZid
