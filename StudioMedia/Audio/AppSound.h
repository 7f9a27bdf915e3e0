#pragma once
// The recorded application's own sound under the narration: the plan's pieces of app-sound
// recordings laid on the output clock, each faded at its edges and scaled by the track
// gain, and the whole track ducked while the narration speaks.
#include "StudioMedia/Audio/AudioMix.h"
#include "StudioMedia/Audio/ProjectVoiceFiles.h"

#include <map>
#include <string>

namespace StudioMedia {

class AppSoundTrack {
public:
    static constexpr std::int64_t attack = 7200;
    static constexpr std::int64_t release = 19200;
    static constexpr std::int64_t lead = 4800;
    static constexpr std::int64_t hold = 4800;

    AppSoundTrack(const AudioPlan& plan, AppSoundSettings settings, AppSoundSampleReader& reader);

    // count samples from output sample start; passes on the reader's errors.
    std::vector<float> read(std::int64_t start, std::int64_t count);

private:
    double duckAmount(double u) const;

    AppSoundSettings settings_;
    AppSoundSampleReader& reader_;
    std::vector<SampleSpan> spans_;
    double gain_;
    std::map<std::string, std::int64_t> lengths_;
    std::vector<SampleSpan> nearby_;
};

} // namespace StudioMedia
