#include "StudioMedia/Audio/ProgramAudio.h"

#include "StudioMedia/Audio/NarrationMix.h"
#include "StudioMedia/Audio/VoicePolish.h"
#include "StudioMedia/Support/ProjectPath.h"

#include <algorithm>
#include <cmath>

namespace StudioMedia {

namespace {

constexpr double programCeilingDb = -1.5;

std::vector<SampleRange> wholeSeconds(std::int64_t totalSamples) {
    std::vector<SampleRange> ranges;
    for (std::int64_t start = 0; start < totalSamples; start += 48000)
        ranges.emplace_back(start, std::min<std::int64_t>(48000, totalSamples - start));
    return ranges;
}

} // namespace

ProgramAudioRenderer::ProgramAudioRenderer(AudioPlan plan, VoiceSampleReader& voices, std::optional<PCMAudio> music,
                                           AppSoundSampleReader* appSounds, JSMath::Contraction contraction)
    : plan_(std::move(plan)), voices_(voices), music_(std::move(music)),
      appSounds_(appSounds ? appSounds : dynamic_cast<AppSoundSampleReader*>(&voices)), contraction_(contraction) {}

std::optional<ProgramMix::Limiting> ProgramAudioRenderer::limiting() const {
    return program_ ? std::optional<ProgramMix::Limiting>(program_->limiting()) : std::nullopt;
}

std::optional<double> ProgramAudioRenderer::outputLufs() const {
    return program_ ? std::optional<double>(program_->outputLufs()) : std::nullopt;
}

std::vector<std::int64_t> ProgramAudioRenderer::chunkEnds(std::int64_t totalFrames, FrameRate rate,
                                                          std::int64_t totalSamples) {
    std::vector<std::int64_t> ends;
    // Rates that are not positive have no frames to follow.
    if (rate.numerator > 0 && rate.denominator > 0) {
        const double numerator = static_cast<double>(rate.numerator);
        const double rounded = JSNumber::round((numerator / static_cast<double>(rate.denominator)) * 0.5);
        std::int64_t step = rounded >= 1 ? static_cast<std::int64_t>(std::min(rounded, 9e18)) : 0;
        if (step <= 0 && totalFrames > 0)
            step = 1;
        if (step > 0 && step <= totalFrames) {
            for (std::int64_t l = step; l <= totalFrames; l += step) {
                std::int64_t product;
                const double frames = __builtin_mul_overflow(rate.denominator, l, &product)
                                          ? static_cast<double>(rate.denominator) * static_cast<double>(l)
                                          : static_cast<double>(product);
                const double end = JSNumber::round(frames * 48000 / numerator);
                ends.push_back(end >= static_cast<double>(totalSamples) ? totalSamples : static_cast<std::int64_t>(end));
                // Every later end would repeat totalSamples: they add no ranges.
                if (ends.back() == totalSamples || l > totalFrames - step)
                    break;
            }
        }
    }
    ends.push_back(totalSamples);
    return ends;
}

std::vector<SampleRange> ProgramAudioRenderer::chunkSchedule(std::int64_t totalFrames, FrameRate rate,
                                                             std::int64_t totalSamples) {
    std::vector<SampleRange> ranges;
    std::int64_t start = 0;
    for (const auto end : chunkEnds(totalFrames, rate, totalSamples)) {
        if (end <= start)
            continue;
        for (std::int64_t at = start; at < end; at += 48000)
            ranges.emplace_back(at, std::min<std::int64_t>(48000, end - at));
        start = end;
    }
    return ranges;
}

std::vector<SampleRange> ProgramAudioRenderer::chunks() const {
    if (plan_.totalSamples <= 0)
        return {};
    if (plan_.totalFrames && plan_.rate)
        return chunkSchedule(*plan_.totalFrames, *plan_.rate, plan_.totalSamples);
    return wholeSeconds(plan_.totalSamples);
}

void ProgramAudioRenderer::prepare() {
    measuredLufs_.reset();
    targetLufs_.reset();
    gainDb_ = 0;
    correctionDb_ = 0;
    layout_.reset();
    beatGains_.clear();
    program_.reset();

    std::shared_ptr<AppSoundTrack> app;
    if (plan_.appSound) {
        if (!appSounds_)
            throw WAVError("This render cannot read the app sound the tutorial plays.");
        app = std::make_shared<AppSoundTrack>(plan_, *plan_.appSound, *appSounds_);
    }

    const bool musicInUse = plan_.music && music_;
    std::optional<double> target;
    if (musicInUse)
        target = plan_.music->targetLufs;
    else if (!plan_.music)
        target = plan_.targetLufs;
    const bool normalise = target && std::isfinite(*target);
    if (!musicInUse && !normalise && !app)
        return;

    bool highPass = false;
    if (normalise) {
        beatGains_ = VoicePolish::beatGains(plan_, voices_, contraction_);
        highPass = true;
    }
    const auto gains = beatGains_;
    const AudioMix::NarrationReader voice = [this, gains, highPass](std::int64_t start, std::int64_t count) {
        return NarrationMix::mixRange(plan_, voices_, start, count, gains, highPass);
    };
    AudioMix::NarrationReader source = voice;
    if (app) {
        source = [voice, app](std::int64_t start, std::int64_t count) {
            auto narration = voice(start, count);
            const auto sound = app->read(start, count);
            for (std::size_t i = 0; i < narration.size(); ++i)
                narration[i] = sound[i] + narration[i];
            return narration;
        };
    }

    std::shared_ptr<MusicBed> bed;
    const auto mix = [&](double gainDb) {
        return std::make_unique<ProgramMix>(plan_.totalSamples, source, bed, gainDb, programCeilingDb, contraction_);
    };
    if (musicInUse) {
        std::optional<double> voiceLufs;
        if (plan_.music->belowVoiceDb)
            voiceLufs = AudioMix::voiceLoudness(plan_.totalSamples, voice, contraction_);
        bed = std::make_shared<MusicBed>(plan_, *plan_.music, *music_, voiceLufs, contraction_);
        layout_ = bed->layout();
        if (!plan_.music->targetLufs) {
            program_ = mix(0);
            return;
        }
    }

    if (normalise) {
        targetLufs_ = *target;
        const double measured = mix(0)->measure();
        measuredLufs_ = measured;
        if (std::isfinite(measured)) {
            const double g0 = std::clamp(*target - measured, -20.0, 20.0);
            gainDb_ = g0;
            const double upper = std::min(g0 + 3, 20.0);
            const auto passes = chunks();
            std::optional<double> previousGain, previousLoudness;
            for (int corrections = 0; corrections < 3;) {
                auto pass = mix(gainDb_);
                for (const auto& [start, count] : passes)
                    pass->read(start, count);
                const double L = pass->outputLufs();
                const double miss = std::fabs(*target - L);
                if (!std::isfinite(miss) || miss <= 0.05)
                    break;
                double slope = 1;
                if (previousGain && gainDb_ != *previousGain) {
                    const double s = (L - *previousLoudness) / (gainDb_ - *previousGain);
                    slope = (std::isnan(s) || s >= 1) ? 1 : std::max(s, 0.2);
                }
                const double next = std::clamp(gainDb_ + (*target - L) / slope, -20.0, upper);
                if (next == gainDb_)
                    break;
                previousGain = gainDb_;
                previousLoudness = L;
                gainDb_ = next;
                ++corrections;
            }
            correctionDb_ = gainDb_ - g0;
        }
    }
    program_ = mix(gainDb_);
}

AudioChunk ProgramAudioRenderer::read(std::int64_t start, std::int64_t count) {
    AudioChunk chunk;
    chunk.start = start;
    chunk.count = count;
    chunk.narration = NarrationMix::mixRange(plan_, voices_, start, count, {}, false);
    if (program_)
        chunk.program = program_->read(start, count);
    return chunk;
}

void ProgramAudioRenderer::render(const std::function<void(const AudioChunk&)>& body) {
    prepare();
    for (const auto& [start, count] : chunks())
        body(read(start, count));
}

std::string ProgramAudioRenderer::narrationWAV(const AudioPlan& plan, VoiceSampleReader& voices) {
    std::string out = WAV::header(std::max<std::int64_t>(plan.totalSamples, 0), StudioAudio::sampleRate);
    for (const auto& [start, count] : wholeSeconds(plan.totalSamples))
        out += WAV::pcm16(NarrationMix::mixRange(plan, voices, start, count, {}, false));
    return out;
}

std::optional<PCMAudio> ProgramAudioRenderer::loadMusic(const AudioPlan& plan, const std::filesystem::path& root) {
    if (!plan.music)
        return std::nullopt;
    return WAV::readPCM(readWAVFile(ProjectPath::resolve(plan.music->path, root)));
}

} // namespace StudioMedia
