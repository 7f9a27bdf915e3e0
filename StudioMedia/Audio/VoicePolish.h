#pragma once
// Evens out the narration beats before the program is normalised: each long enough beat
// is measured, and a beat that strays from the median loudness by more than a small dead
// band gets a gain toward it (at most 4 dB, never pushing its peak past the ceiling). It
// also owns the 80 Hz high-pass filter that runs ahead of the measurement and of the
// polished narration.
#include "StudioMedia/Audio/AudioPlan.h"
#include "StudioMedia/Audio/ProjectVoiceFiles.h"
#include "StudioMedia/Support/JSMath.h"

#include <map>
#include <string>

namespace StudioMedia {

namespace VoicePolish {

inline constexpr std::int64_t minMeasuredSamples = 12000;
inline constexpr double deadbandDb = 0.75;
inline constexpr double maxAdjustmentDb = 4;
inline constexpr double peakCeiling = 0.944;

// A second-order high-pass near 80 Hz at 48 kHz in transposed direct form II.
struct HighPass80Hz {
    static constexpr double b0 = 0.9926227038053751;
    static constexpr double b1 = -1.9852454076107502;
    static constexpr double c1 = 1.9851910126489398;
    static constexpr double c2 = -0.9852998025725608;
    double z1 = 0;
    double z2 = 0;

    // Out of line, so that the order of operations is always that of this module's build.
    double process(double x);
};

// Segment id → linear gain for the beats that need one.
std::map<std::string, double> beatGains(const AudioPlan& plan, VoiceSampleReader& voices,
                                        JSMath::Contraction contraction);

} // namespace VoicePolish

} // namespace StudioMedia
