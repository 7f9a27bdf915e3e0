#include "StudioMedia/Audio/AudioMix.h"

#include "DodedaZid/Model/StableSort.h"
#include "StudioMedia/Audio/LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace StudioMedia {

namespace {

constexpr double pi = 3.141592653589793;

double round(double x) { return JSNumber::round(x); }

// A sample position from a computed double. Settings from outside can be anything, so
// positions are held within ±9 × 10^15, where sums of a few of them stay exact and in
// range; such positions are far outside any file and read as silence.
std::int64_t position(double x) {
    if (std::isnan(x))
        return 0;
    return static_cast<std::int64_t>(std::clamp(x, -9e15, 9e15));
}

std::uint64_t bitsOf(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

} // namespace

namespace AudioMix {

MusicLayout musicLayout(const MusicSettings& settings, std::int64_t totalSamples, std::int64_t musicFrames,
                        std::optional<std::int64_t> audible) {
    const double T = static_cast<double>(totalSamples), F = static_cast<double>(musicFrames);
    const double X = round(settings.crossfadeSeconds.value_or(1) * 48000);
    const double startSeconds =
        settings.startSeconds && !std::isnan(*settings.startSeconds) ? *settings.startSeconds : 0.0;
    const double S = round(startSeconds * 48000);
    double E = audible ? std::min(static_cast<double>(*audible), F) : F;
    double N = T;
    double B = S;
    MusicLayout layout;
    if (settings.outroStartSeconds && std::isfinite(*settings.outroStartSeconds)) {
        const double from0 = std::min(round(*settings.outroStartSeconds * 48000), F - 1);
        const double tail = F - from0;
        const double at = std::max(T - tail, 0.0);
        const double from = from0 + std::max(tail - T, 0.0);
        const double crossfade = std::min(at, X);
        layout.outro = Outro{position(at), position(from), position(crossfade)};
        E = from0;
        N = at;
        const double A = from0 - at;
        if (settings.bpm && *settings.bpm != 0 && !std::isnan(*settings.bpm) && A >= S) {
            const double perBar = settings.beatsPerBar && *settings.beatsPerBar != 0 && !std::isnan(*settings.beatsPerBar)
                                      ? *settings.beatsPerBar
                                      : 4.0;
            const double bar = (60 / *settings.bpm) * perBar * 48000;
            B = round(A - bar * std::floor((A - S) / bar));
        }
    }
    const double span = E - S;
    if (settings.loop && N > 0 && E + 480000 < S + N && span >= 2) {
        const double crossfade = std::min(std::floor(span * 0.5), X);
        layout.loop = Loop{position(S), position(span - crossfade), position(crossfade)};
        layout.body = position(S);
    } else {
        layout.body = position(B);
    }
    return layout;
}

std::vector<SampleSpan> speechSpans(const std::vector<NarrationBeat>& beats, double bridge) {
    std::vector<SampleSpan> spans;
    for (const auto& beat : beats)
        if (beat.audioSamples > 0)
            spans.emplace_back(beat.audioStartSample, beat.audioStartSample + beat.audioSamples);
    spans = DodedaZid::stableSorted(spans, [](const SampleSpan& a, const SampleSpan& b) { return a.first < b.first; });
    std::vector<SampleSpan> merged;
    const double reach = bridge * 48000;
    for (const auto& span : spans) {
        if (!merged.empty() && static_cast<double>(span.first - merged.back().second) <= reach)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

std::int64_t audibleFrames(const PCMAudio& pcm) {
    std::int64_t best = 0;
    for (const auto& channel : pcm.channels) {
        for (auto i = static_cast<std::int64_t>(channel.size()); i > best; --i)
            if (std::fabs(channel[i - 1]) >= 0.001f) {
                best = i;
                break;
            }
    }
    return best;
}

double voiceLoudness(std::int64_t totalSamples, const NarrationReader& read, JSMath::Contraction contraction) {
    LoudnessMeter meter(2, contraction);
    for (std::int64_t start = 0; start < totalSamples; start += 48000) {
        const auto mono = read(start, std::min<std::int64_t>(48000, totalSamples - start));
        meter.push(mono, mono);
    }
    return meter.integrated();
}

double musicLoudness(const PCMAudio& pcm, JSMath::Contraction contraction) {
    if (pcm.channels.empty())
        return -std::numeric_limits<double>::infinity();
    LoudnessMeter meter(2, contraction);
    meter.push(pcm.channels[0], pcm.channels.size() > 1 ? pcm.channels[1] : pcm.channels[0]);
    return meter.integrated();
}

double bedGainDb(const MusicSettings& settings, std::optional<double> voiceLufs, std::optional<double> musicLufs) {
    if (settings.belowVoiceDb && voiceLufs && musicLufs && std::isfinite(*voiceLufs) && std::isfinite(*musicLufs)) {
        const double x = *voiceLufs - *settings.belowVoiceDb - *musicLufs;
        const double y = settings.duckDb ? x - *settings.duckDb : x + 10;
        return std::clamp(y, -60.0, 24.0);
    }
    return settings.gainDb.value_or(-16);
}

double dbToGain(double db, JSMath::Contraction contraction) { return JSMath::pow(10, db / 20, contraction); }

} // namespace AudioMix

MusicBed::MusicBed(const AudioPlan& plan, const MusicSettings& music, PCMAudio pcm, std::optional<double> voiceLufs,
                   JSMath::Contraction contraction)
    : pcm_(std::move(pcm)), total_(plan.totalSamples), contraction_(contraction),
      lastPowArgument_(bitsOf(std::numeric_limits<double>::quiet_NaN())) {
    const std::optional<std::int64_t> audible =
        music.loop ? std::optional<std::int64_t>(AudioMix::audibleFrames(pcm_)) : std::nullopt;
    layout_ = AudioMix::musicLayout(music, total_, pcm_.frames, audible);
    spans_ = AudioMix::speechSpans(plan.beats, 0.9);
    std::optional<double> musicLufs;
    if (music.belowVoiceDb && voiceLufs)
        musicLufs = AudioMix::musicLoudness(pcm_, contraction_);
    gainDb_ = AudioMix::bedGainDb(music, voiceLufs, musicLufs);
    gain_ = JSMath::pow(10, gainDb_ / 20, contraction_);
    duck_ = music.duckDb.value_or(-10);
    fadeIn_ = music.fadeInSeconds ? round(*music.fadeInSeconds * 48000) : 28800;
    fadeOut_ = music.fadeOutSeconds ? round(*music.fadeOutSeconds * 48000) : 72000;
}

double MusicBed::musicSample(std::size_t channel, std::int64_t index) const {
    if (pcm_.channels.empty() || index < 0 || index >= pcm_.frames)
        return 0;
    const auto& samples = pcm_.channels[std::min(channel, pcm_.channels.size() - 1)];
    return static_cast<double>(samples[static_cast<std::size_t>(index)]);
}

double MusicBed::bodySample(std::size_t channel, std::int64_t q) const {
    if (!layout_.loop || layout_.loop->period <= 0)
        return musicSample(channel, layout_.body + q);
    const auto& loop = *layout_.loop;
    const std::int64_t k = q / loop.period, u = q % loop.period;
    if (k > 0 && u < loop.crossfade) {
        const double phi = (static_cast<double>(u) / static_cast<double>(loop.crossfade)) * pi * 0.5;
        return JSMath::sin(phi, contraction_) * musicSample(channel, loop.start + u) +
               JSMath::cos(phi, contraction_) * musicSample(channel, loop.start + loop.period + u);
    }
    return musicSample(channel, loop.start + u);
}

double MusicBed::weight(double x) const {
    double best = 0;
    for (const auto& [s, e] : nearby_) {
        const double a = static_cast<double>(s) - lead, b = static_cast<double>(e) + hold;
        if (x >= a && x < b)
            return 1;
        if (x < a && a - x < attack)
            best = std::max(best, 0.5 - 0.5 * JSMath::cos(pi * (1 - (a - x) / attack), contraction_));
        else if (x >= b && x - b < release)
            best = std::max(best, 0.5 - 0.5 * JSMath::cos(pi * (1 - (x - b) / release), contraction_));
    }
    return best;
}

StereoSamples MusicBed::read(std::int64_t start, std::int64_t count) {
    StereoSamples out{std::vector<float>(static_cast<std::size_t>(count)), std::vector<float>(static_cast<std::size_t>(count))};
    const double first = static_cast<double>(start), last = static_cast<double>(start + count);
    nearby_.clear();
    for (const auto& span : spans_)
        if (static_cast<double>(span.second) >= (first - release) - hold &&
            static_cast<double>(span.first) <= (last + attack) + lead)
            nearby_.push_back(span);
    const double total = static_cast<double>(total_);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t Q = start + i;
        const double q = static_cast<double>(Q);
        double bodyWeight = 1, endingWeight = 0;
        bool ending = false;
        if (layout_.outro && Q >= layout_.outro->at) {
            ending = true;
            const auto& outro = *layout_.outro;
            if (Q < outro.at + outro.crossfade) {
                const double angle =
                    (static_cast<double>(Q - outro.at) / static_cast<double>(outro.crossfade)) * pi * 0.5;
                bodyWeight = JSMath::cos(angle, contraction_);
                endingWeight = JSMath::sin(angle, contraction_);
            } else {
                bodyWeight = 0;
                endingWeight = 1;
            }
        }
        double value[2] = {0, 0};
        for (std::size_t c = 0; c < 2; ++c) {
            if (bodyWeight > 0)
                value[c] = bodySample(c, Q) * bodyWeight;
            if (ending)
                value[c] = value[c] + musicSample(c, layout_.outro->from + (Q - layout_.outro->at)) * endingWeight;
        }
        const double argument = duck_ * weight(q) / 20;
        if (bitsOf(argument) != lastPowArgument_) {
            lastPowArgument_ = bitsOf(argument);
            lastPowValue_ = JSMath::pow(10, argument, contraction_);
        }
        double g = gain_ * lastPowValue_;
        if (q < fadeIn_)
            g *= 0.5 - 0.5 * JSMath::cos((q / fadeIn_) * pi, contraction_);
        if (q > total - fadeOut_)
            g *= 0.5 - 0.5 * JSMath::cos(std::max((total - q) / fadeOut_, 0.0) * pi, contraction_);
        out.first[static_cast<std::size_t>(i)] = static_cast<float>(value[0] * g);
        out.second[static_cast<std::size_t>(i)] = static_cast<float>(value[1] * g);
    }
    return out;
}

} // namespace StudioMedia
