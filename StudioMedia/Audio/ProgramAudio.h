#pragma once
// The program audio of one render on the 48 kHz clock: whether a stereo program is needed
// at all, the voice polish, the music bed, loudness normalisation over at most three
// limited passes, and then the audio range by range in step with the video frames, each
// range with the plain mono narration and, when there is one, the stereo program.
#include "StudioMedia/Audio/AppSound.h"
#include "StudioMedia/Audio/AudioMix.h"
#include "StudioMedia/Audio/ProgramMix.h"
#include "StudioMedia/Audio/ProjectVoiceFiles.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace StudioMedia {

struct AudioChunk {
    std::int64_t start = 0;
    std::int64_t count = 0;
    std::vector<float> narration;
    std::optional<StereoSamples> program;
};

using SampleRange = std::pair<std::int64_t, std::int64_t>;

class ProgramAudioRenderer {
public:
    // The app-sound reader defaults to the voice reader when that reads app sound too.
    ProgramAudioRenderer(AudioPlan plan, VoiceSampleReader& voices, std::optional<PCMAudio> music,
                         AppSoundSampleReader* appSounds, JSMath::Contraction contraction);

    void prepare();
    AudioChunk read(std::int64_t start, std::int64_t count);
    void render(const std::function<void(const AudioChunk&)>& body);

    // Ranges that follow the video frames: about half a second of frames each, at most
    // 48,000 samples.
    static std::vector<SampleRange> chunkSchedule(std::int64_t totalFrames, FrameRate rate, std::int64_t totalSamples);
    static std::vector<std::int64_t> chunkEnds(std::int64_t totalFrames, FrameRate rate, std::int64_t totalSamples);
    // The whole narration as a canonical mono 16-bit 48 kHz WAV file.
    static std::string narrationWAV(const AudioPlan& plan, VoiceSampleReader& voices);
    static std::optional<PCMAudio> loadMusic(const AudioPlan& plan, const std::filesystem::path& root);

    int channels() const { return program_ ? 2 : 1; }
    std::optional<ProgramMix::Limiting> limiting() const;
    std::optional<double> outputLufs() const;
    std::optional<double> measuredLufs() const { return measuredLufs_; }
    double gainDb() const { return gainDb_; }
    double correctionDb() const { return correctionDb_; }
    std::optional<double> targetLufs() const { return targetLufs_; }
    const std::optional<AudioMix::MusicLayout>& layout() const { return layout_; }
    const std::map<std::string, double>& beatGains() const { return beatGains_; }

    // The renderer's own ranges: the frame schedule when the plan has frames and a rate,
    // else whole seconds.
    std::vector<SampleRange> chunks() const;

private:
    AudioPlan plan_;
    VoiceSampleReader& voices_;
    std::optional<PCMAudio> music_;
    AppSoundSampleReader* appSounds_;
    JSMath::Contraction contraction_;

    std::optional<double> measuredLufs_;
    double gainDb_ = 0;
    double correctionDb_ = 0;
    std::optional<double> targetLufs_;
    std::optional<AudioMix::MusicLayout> layout_;
    std::map<std::string, double> beatGains_;
    std::unique_ptr<ProgramMix> program_;
};

} // namespace StudioMedia
