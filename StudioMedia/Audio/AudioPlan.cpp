#include "StudioMedia/Audio/AudioPlan.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "StudioMedia/Audio/WAV.h"

#include <cmath>

namespace StudioMedia {

using DodedaZid::JSONValue;

namespace {

const JSONValue* member(const JSONValue* value, std::string_view key) {
    return value ? (*value)[key] : nullptr;
}

// A whole number below 9 × 10^15 in magnitude, else none.
std::optional<std::int64_t> wholeNumber(const JSONValue* value) {
    const auto number = value ? value->numberValue() : std::nullopt;
    if (!number || !std::isfinite(*number) || !(std::fabs(*number) < 9e15) || std::round(*number) != *number)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

std::int64_t requiredCount(const JSONValue* value, const std::string& label) {
    const auto count = wholeNumber(value);
    if (!count)
        throw WAVError("Invalid compiled plan: " + label + ".");
    return *count;
}

std::optional<double> number(const JSONValue* value) { return value ? value->numberValue() : std::nullopt; }

std::optional<std::string> text(const JSONValue* value) {
    const auto* s = value ? value->stringValue() : nullptr;
    return s ? std::optional<std::string>(*s) : std::nullopt;
}

bool flag(const JSONValue* value) { return value && value->boolValue().value_or(false); }

// A number cut toward zero when it fits a 64-bit integer.
std::optional<std::int64_t> truncated(const JSONValue* value) {
    const auto n = number(value);
    if (!n || !std::isfinite(*n))
        return std::nullopt;
    return DodedaZid::checkedInt64(std::trunc(*n));
}

std::optional<FrameRate> frameRate(const JSONValue* value) {
    const auto numerator = truncated(member(value, "numerator"));
    const auto denominator = truncated(member(value, "denominator"));
    // Rates beyond any video's (a million frames per second, a denominator of a million)
    // would take the frame schedule's products out of range.
    if (!numerator || !denominator || *numerator <= 0 || *denominator <= 0 || *numerator > 1'000'000'000 ||
        *denominator > 1'000'000'000)
        return std::nullopt;
    return FrameRate{*numerator, *denominator};
}

} // namespace

std::optional<AppSoundSettings> AppSoundSettings::fromJSON(const JSONValue* json) {
    if (!json || !json->isObject())
        return std::nullopt;
    const auto* segments = member(json, "segments");
    if (!segments || !segments->isArray())
        return std::nullopt;
    AppSoundSettings settings;
    settings.gainDb = number(member(json, "gainDb")).value_or(0);
    settings.duckDb = number(member(json, "duckDb")).value_or(-12);
    for (const auto& element : *segments->arrayValue()) {
        if (!element.isObject())
            continue;
        const auto path = text(element["path"]);
        const auto output = truncated(element["outputStartSample"]);
        const auto source = truncated(element["sourceStartSample"]);
        const auto samples = truncated(element["samples"]);
        if (!path || !output || !source || !samples)
            continue;
        settings.segments.push_back(AppSoundSegment{*path, *output, *source, *samples});
    }
    if (settings.segments.empty())
        return std::nullopt;
    return settings;
}

AudioPlan AudioPlan::fromJSON(const JSONValue& json) {
    AudioPlan plan;
    plan.totalSamples = requiredCount(json["totalSamples"], "totalSamples");
    const auto* output = json["output"];
    const auto* rate = member(output, "sampleRate") ? member(output, "sampleRate") : json["sampleRate"];
    plan.sampleRate = requiredCount(rate, "output.sampleRate");
    plan.totalFrames = wholeNumber(json["totalFrames"]);
    if (const auto* r = json["rate"])
        plan.rate = frameRate(r);
    if (const auto* beats = json["beats"]; beats && beats->isArray()) {
        for (const auto& element : *beats->arrayValue()) {
            NarrationBeat beat;
            beat.segmentId = text(element["segmentId"]).value_or("");
            beat.audioStartSample = requiredCount(element["audioStartSample"], "audioStartSample");
            beat.audioSamples = requiredCount(element["audioSamples"], "audioSamples");
            beat.path = text(element["path"]);
            beat.sha = text(element["sha"]);
            beat.estimated = flag(element["estimated"]);
            beat.voiceKey = text(element["voiceKey"]);
            plan.beats.push_back(std::move(beat));
        }
    }
    if (const auto* music = json["music"]; music && music->isObject() && text((*music)["path"])) {
        MusicSettings settings;
        settings.path = *text((*music)["path"]);
        settings.gainDb = number((*music)["gainDb"]);
        settings.duckDb = number((*music)["duckDb"]);
        settings.fadeInSeconds = number((*music)["fadeInSeconds"]);
        settings.fadeOutSeconds = number((*music)["fadeOutSeconds"]);
        settings.startSeconds = number((*music)["startSeconds"]);
        settings.outroStartSeconds = number((*music)["outroStartSeconds"]);
        settings.crossfadeSeconds = number((*music)["crossfadeSeconds"]);
        settings.bpm = number((*music)["bpm"]);
        settings.beatsPerBar = number((*music)["beatsPerBar"]);
        settings.targetLufs = number((*music)["targetLufs"]);
        settings.loop = flag((*music)["loop"]);
        settings.belowVoiceDb = number((*music)["belowVoiceDb"]);
        plan.music = std::move(settings);
    }
    plan.targetLufs = number(member(json["audio"], "targetLufs"));
    plan.appSound = AppSoundSettings::fromJSON(json["appSound"]);
    return plan;
}

} // namespace StudioMedia
