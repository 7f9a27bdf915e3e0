#include "StudioMedia/Audio/VoicePolish.h"

#include "StudioMedia/Audio/LoudnessMeter.h"
#include "StudioMedia/Audio/WAV.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace StudioMedia::VoicePolish {

double HighPass80Hz::process(double x) {
    const double a = x * b0;
    const double y = a + z1;
    z1 = z2 + (x * b1 + y * c1);
    z2 = a + y * c2;
    return y;
}

namespace {

struct Measured {
    std::string id;
    double lufs;
    double peak;
};

std::optional<Measured> measure(const NarrationBeat& beat, VoiceSampleReader& voices, JSMath::Contraction contraction) {
    HighPass80Hz highPass;
    KWeighting weighting;
    double energy = 0, peak = 0;
    std::int64_t inBlock = 0;
    std::vector<double> blocks;
    for (std::int64_t offset = 0; offset < beat.audioSamples; offset += 48000) {
        const auto count = std::min<std::int64_t>(48000, beat.audioSamples - offset);
        for (const auto v : voices.samples(beat, offset, count)) {
            const double y = highPass.process(JSNumber::sampleValue(v));
            peak = std::max(peak, std::fabs(y));
            const double k = weighting.process(y);
            energy += k * k;
            if (++inBlock == 4800) {
                const double mean = energy / 4800;
                if (mean > 1e-5)
                    blocks.push_back(mean);
                energy = 0;
                inBlock = 0;
            }
        }
    }
    if (inBlock >= 2400 && energy / static_cast<double>(inBlock) > 1e-5)
        blocks.push_back(energy / static_cast<double>(inBlock));
    if (blocks.empty())
        return std::nullopt;
    double sum = 0;
    for (double b : blocks)
        sum += b;
    const double lufs = 10 * JSMath::log10((sum / static_cast<double>(blocks.size())) * 2, contraction) - 0.691;
    if (!std::isfinite(lufs))
        return std::nullopt;
    return Measured{beat.segmentId, lufs, peak};
}

} // namespace

std::map<std::string, double> beatGains(const AudioPlan& plan, VoiceSampleReader& voices,
                                        JSMath::Contraction contraction) {
    std::vector<const NarrationBeat*> candidates;
    for (const auto& beat : plan.beats)
        if (!beat.estimated && beat.audioSamples >= minMeasuredSamples)
            candidates.push_back(&beat);
    if (candidates.size() < 2)
        return {};
    std::vector<Measured> measured;
    for (const auto* beat : candidates) {
        const auto size = voices.size(*beat);
        if (!size || *size != 2 * beat->audioSamples + 44)
            continue;
        if (auto m = measure(*beat, voices, contraction))
            measured.push_back(std::move(*m));
    }
    if (measured.size() < 2)
        return {};
    std::vector<double> sorted;
    for (const auto& m : measured)
        sorted.push_back(m.lufs);
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) * 0.5;
    std::map<std::string, double> gains;
    for (const auto& m : measured) {
        const double d = median - m.lufs;
        if (!(std::fabs(d) > deadbandDb))
            continue;
        double gain = JSMath::pow(10, std::clamp(d, -maxAdjustmentDb, maxAdjustmentDb) / 20, contraction);
        if (gain > 1 && m.peak > 0 && m.peak * gain > peakCeiling)
            gain = std::max(peakCeiling / m.peak, 1.0);
        if (std::fabs(gain - 1) > 1e-6)
            gains[m.id] = gain;
    }
    return gains;
}

} // namespace StudioMedia::VoicePolish
