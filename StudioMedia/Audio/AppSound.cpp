#include "StudioMedia/Audio/AppSound.h"

#include <algorithm>
#include <cmath>

namespace StudioMedia {

namespace {
constexpr double pi = 3.141592653589793;
}

AppSoundTrack::AppSoundTrack(const AudioPlan& plan, AppSoundSettings settings, AppSoundSampleReader& reader)
    : settings_(std::move(settings)), reader_(reader), spans_(AudioMix::speechSpans(plan.beats, 0.9)),
      gain_(JSMath::pow(10, settings_.gainDb / 20, JSMath::Contraction::v8Arm64)) {}

double AppSoundTrack::duckAmount(double u) const {
    double t = 0;
    for (const auto& [s, e] : nearby_) {
        const double a = static_cast<double>(s) - lead, b = static_cast<double>(e) + hold;
        if (a <= u && u < b)
            return 1;
        if (u < a && a - u < attack)
            t = std::max(t, 0.5 - std::cos(((a - u) / -static_cast<double>(attack) + 1) * pi) * 0.5);
        else if (u >= b && u - b < release)
            t = std::max(t, 0.5 - std::cos(((u - b) / -static_cast<double>(release) + 1) * pi) * 0.5);
    }
    return t;
}

std::vector<float> AppSoundTrack::read(std::int64_t start, std::int64_t count) {
    std::vector<float> out(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), 0.0f);
    const std::int64_t end = start + count;
    nearby_.clear();
    for (const auto& span : spans_)
        if (start - release - hold <= span.second && end + attack + lead >= span.first)
            nearby_.push_back(span);
    for (const auto& segment : settings_.segments) {
        // Pieces whose numbers leave the range of positions are left out.
        std::int64_t segmentEnd;
        if (segment.samples < 0 || segment.sourceStartSample < 0 ||
            __builtin_add_overflow(segment.outputStartSample, segment.samples, &segmentEnd))
            continue;
        const std::int64_t first = std::max(start, segment.outputStartSample), last = std::min(segmentEnd, end);
        if (first >= last)
            continue;
        const std::int64_t d = first - segment.outputStartSample;
        std::int64_t sourceOffset;
        if (__builtin_add_overflow(segment.sourceStartSample, d, &sourceOffset))
            continue;
        auto known = lengths_.find(segment.path);
        if (known == lengths_.end())
            known = lengths_.emplace(segment.path, reader_.appSoundLength(segment.path)).first;
        const std::int64_t n = std::min(known->second - sourceOffset, last - first);
        if (n <= 0)
            continue;
        const auto samples = reader_.appSound(segment.path, sourceOffset, n);
        const std::int64_t F = std::min<std::int64_t>(segment.samples / 2, 480);
        for (std::int64_t j = 0; j < n; ++j) {
            const std::int64_t p = d + j;
            double g = gain_;
            if (segment.samples >= 2) {
                const double f = static_cast<double>(F);
                if (p < F)
                    g = gain_ * (0.5 - std::cos((static_cast<double>(p) + 0.5) * pi / f) * 0.5);
                if (p >= segment.samples - F)
                    g = (0.5 - std::cos((static_cast<double>(segment.samples - 1 - p) + 0.5) * pi / f) * 0.5) * g;
            }
            const double value = JSNumber::sampleValue(samples[j]);
            auto& slot = out[static_cast<std::size_t>(first - start + j)];
            slot = slot + static_cast<float>(g * value);
        }
    }
    if (count > 0 && settings_.duckDb != 0) {
        double previous = 0, duckGain = 1;
        bool computed = false;
        for (std::int64_t i = 0; i < count; ++i) {
            auto& sample = out[static_cast<std::size_t>(i)];
            if (sample == 0)
                continue;
            const double t = duckAmount(static_cast<double>(start + i));
            if (!computed || t != previous) {
                duckGain = JSMath::pow(10, (settings_.duckDb * t) / 20, JSMath::Contraction::v8Arm64);
                previous = t;
                computed = true;
            }
            sample = static_cast<float>(duckGain * static_cast<double>(sample));
        }
    }
    return out;
}

} // namespace StudioMedia
