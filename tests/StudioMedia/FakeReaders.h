#pragma once
// In-memory voice and app-sound readers that record what the mixer asks of them.
#include "StudioMedia/Audio/ProjectVoiceFiles.h"
#include "StudioMedia/Audio/WAV.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace WendlorinTests {

class MemoryVoices : public StudioMedia::VoiceSampleReader, public StudioMedia::AppSoundSampleReader {
public:
    std::map<std::string, std::vector<std::int16_t>> voices;
    std::map<std::string, std::vector<std::int16_t>> appSounds;
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> reads;

    std::optional<std::int64_t> size(const StudioMedia::NarrationBeat& beat) override {
        const auto found = voices.find(beat.segmentId);
        if (found == voices.end())
            return std::nullopt;
        return 44 + 2 * static_cast<std::int64_t>(found->second.size());
    }
    std::vector<std::int16_t> samples(const StudioMedia::NarrationBeat& beat, std::int64_t offset,
                                      std::int64_t count) override {
        reads.emplace_back(beat.segmentId, offset, count);
        const auto& v = voices.at(beat.segmentId);
        if (offset + count > static_cast<std::int64_t>(v.size()))
            throw StudioMedia::WAVError("Voice " + beat.segmentId + " was truncated while reading.");
        return {v.begin() + offset, v.begin() + offset + count};
    }
    std::int64_t appSoundLength(const std::string& path) override {
        return static_cast<std::int64_t>(appSounds.at(path).size());
    }
    std::vector<std::int16_t> appSound(const std::string& path, std::int64_t offset, std::int64_t count) override {
        const auto& v = appSounds.at(path);
        return {v.begin() + offset, v.begin() + offset + count};
    }
};

// A sine of the given peak (as a 16-bit value) and frequency.
inline std::vector<std::int16_t> sineVoice(std::int64_t samples, double peak, double hertz = 440) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    for (std::int64_t i = 0; i < samples; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(peak * std::sin(2 * M_PI * hertz * static_cast<double>(i) / 48000)));
    return out;
}

} // namespace WendlorinTests
