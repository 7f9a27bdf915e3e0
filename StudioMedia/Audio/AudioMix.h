#pragma once
// The music bed under the narration: how the music file is laid against the program (body,
// an outro that ends with the program, loops when it is too short), its level (fixed, or
// relative to the measured voice), the ducking under speech, the fades, and its stereo
// samples for any range; with the free operations the bed and its callers share.
#include "StudioMedia/Audio/AudioPlan.h"
#include "StudioMedia/Audio/WAV.h"
#include "StudioMedia/Support/JSMath.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace StudioMedia {

using SampleSpan = std::pair<std::int64_t, std::int64_t>;
using StereoSamples = std::pair<std::vector<float>, std::vector<float>>;

namespace AudioMix {

struct Outro {
    std::int64_t at = 0;
    std::int64_t from = 0;
    std::int64_t crossfade = 0;
    bool operator==(const Outro&) const = default;
};

struct Loop {
    std::int64_t start = 0;
    std::int64_t period = 0;
    std::int64_t crossfade = 0;
    bool operator==(const Loop&) const = default;
};

struct MusicLayout {
    std::int64_t body = 0;
    std::optional<Outro> outro;
    std::optional<Loop> loop;
    bool operator==(const MusicLayout&) const = default;
};

inline constexpr double repeatShortfallSeconds = 10;

MusicLayout musicLayout(const MusicSettings& settings, std::int64_t totalSamples, std::int64_t musicFrames,
                        std::optional<std::int64_t> audibleFrames);
// Merged speech spans of the beats, sorted by start (ties in plan order).
std::vector<SampleSpan> speechSpans(const std::vector<NarrationBeat>& beats, double bridge);
// The length without trailing samples below 0.001.
std::int64_t audibleFrames(const PCMAudio& pcm);
using NarrationReader = std::function<std::vector<float>(std::int64_t start, std::int64_t count)>;
double voiceLoudness(std::int64_t totalSamples, const NarrationReader& read, JSMath::Contraction contraction);
double musicLoudness(const PCMAudio& pcm, JSMath::Contraction contraction);
double bedGainDb(const MusicSettings& settings, std::optional<double> voiceLufs, std::optional<double> musicLufs);
double dbToGain(double db, JSMath::Contraction contraction);

} // namespace AudioMix

class MusicBed {
public:
    MusicBed(const AudioPlan& plan, const MusicSettings& music, PCMAudio pcm, std::optional<double> voiceLufs,
             JSMath::Contraction contraction);

    // Left and right samples of [start, start + count); any range, in any order.
    StereoSamples read(std::int64_t start, std::int64_t count);
    // The ducking weight 0...1 at a program position, over the spans near the last read.
    double weight(double x) const;

    const AudioMix::MusicLayout& layout() const { return layout_; }
    const std::vector<SampleSpan>& spans() const { return spans_; }
    double gainDb() const { return gainDb_; }

    static constexpr std::int64_t attack = 12000;
    static constexpr std::int64_t release = 28800;
    static constexpr std::int64_t lead = 7200;
    static constexpr std::int64_t hold = 4800;

private:
    double musicSample(std::size_t channel, std::int64_t index) const;
    double bodySample(std::size_t channel, std::int64_t q) const;

    AudioMix::MusicLayout layout_;
    std::vector<SampleSpan> spans_;
    PCMAudio pcm_;
    std::int64_t total_;
    double gain_;
    double gainDb_;
    double duck_;
    double fadeIn_;
    double fadeOut_;
    JSMath::Contraction contraction_;
    std::vector<SampleSpan> nearby_;
    std::uint64_t lastPowArgument_;
    double lastPowValue_ = 1;
};

} // namespace StudioMedia
