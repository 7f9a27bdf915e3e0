#pragma once
// Checks that the narration of a plan can be rendered, and mixes the voices of any sample
// range into one mono buffer: edge fades on abrupt voice edges, the optional 80 Hz
// high-pass with a short warm-up, the beat gains, and a clamp to -1...1. Stateless, so
// any range can be mixed at any time.
#include "StudioMedia/Audio/AudioPlan.h"
#include "StudioMedia/Audio/ProjectVoiceFiles.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace StudioMedia {

namespace NarrationMix {

inline constexpr std::int64_t edgeFadeSamples = 240;
inline constexpr int abruptEdgeLevel = 33;
// Four hours at 48 kHz.
inline constexpr std::int64_t maxTotalSamples = 691'200'000;

struct EdgeFades {
    std::int64_t samples = 0;
    std::int64_t length = 0;
    bool fadesIn = false;
    bool fadesOut = false;

    // Decides from the voice's first and last samples (either list may be empty).
    static EdgeFades from(std::int64_t samples, const std::vector<std::int16_t>& head,
                          const std::vector<std::int16_t>& tail);
    bool isEmpty() const { return !fadesIn && !fadesOut; }
    double gain(std::int64_t i) const;
    bool operator==(const EdgeFades&) const = default;
};

// Refuses, as WAVError, a plan whose narration cannot be rendered: the program's length
// and rate, each beat's placement, and each voice file's length, digest and format.
void validate(const AudioPlan& plan, const std::filesystem::path& root);

// The mono narration of samples [start, start + count).
std::vector<float> mixRange(const AudioPlan& plan, VoiceSampleReader& voices, std::int64_t start, std::int64_t count,
                            const std::map<std::string, double>& beatGains, bool highPass);

} // namespace NarrationMix

} // namespace StudioMedia
