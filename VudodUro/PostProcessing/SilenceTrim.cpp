#include "VudodUro/PostProcessing/SilenceTrim.h"

#include <algorithm>
#include <cmath>

namespace VudodUro {

namespace VoicedRange {

bool isQuiet(std::span<const float> samples) {
    if (samples.empty())
        return true;
    double peak = 0, sum = 0;
    for (const float sample : samples) {
        const double v = sample;
        peak = std::max(peak, std::abs(v));
        sum += v * v;
    }
    return peak < quietPeak && std::sqrt(sum / static_cast<double>(samples.size())) < quietRMS;
}

std::pair<std::int64_t, std::int64_t> measure(std::span<const float> samples, std::int64_t before, std::int64_t after) {
    const auto count = static_cast<std::int64_t>(samples.size());
    if (count == 0)
        return {0, 0};
    const std::int64_t frames = (count + frameSamples - 1) / frameSamples;
    std::vector<bool> voiced;
    voiced.reserve(static_cast<std::size_t>(frames));
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int64_t from = f * frameSamples, to = std::min(count, from + frameSamples);
        voiced.push_back(!isQuiet(samples.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (std::int64_t f = 0; f < frames; ++f) {
        if (!voiced[f])
            continue;
        std::int64_t last = f;
        while (last + 1 < frames && voiced[last + 1])
            ++last;
        runs.emplace_back(f, last);
        f = last;
    }
    const auto strong = [](const std::pair<std::int64_t, std::int64_t>& run) {
        return run.second - run.first + 1 >= minimumRunFrames;
    };
    const auto first = std::find_if(runs.begin(), runs.end(), strong);
    if (first == runs.end())
        return {0, count};
    auto startRun = static_cast<std::size_t>(first - runs.begin());
    while (startRun > 0 && runs[startRun].first - runs[startRun - 1].second <= joinFrames + 1)
        --startRun;
    auto endRun = static_cast<std::size_t>(std::find_if(runs.rbegin(), runs.rend(), strong).base() - runs.begin() - 1);
    while (endRun + 1 < runs.size() && runs[endRun + 1].first - runs[endRun].second <= joinFrames + 1)
        ++endRun;
    const std::int64_t start = std::max<std::int64_t>(runs[startRun].first * frameSamples - before, 0);
    const std::int64_t end = std::min<std::int64_t>((runs[endRun].second + 1) * frameSamples + after, count);
    return {start, end};
}

} // namespace VoicedRange

namespace SilenceTrim {

Result trim(std::span<const float> samples) {
    const auto count = static_cast<std::int64_t>(samples.size());
    const auto [start, end] =
        VoicedRange::measure(samples, VoicedRange::leadMarginSamples, VoicedRange::tailMarginSamples);
    if (start >= end || (start == 0 && end == count))
        return Result{std::vector<float>(samples.begin(), samples.end()), 0, 0};
    Result result{std::vector<float>(samples.begin() + start, samples.begin() + end), start, count - end};
    auto& kept = result.samples;
    const auto remaining = static_cast<std::int64_t>(kept.size());
    const std::int64_t n = remaining >= 2 * fadeSamples ? fadeSamples : (remaining < 2 ? 0 : remaining / 2);
    for (std::int64_t i = 0; i < n; ++i) {
        const float factor = static_cast<float>(i) / static_cast<float>(n);
        if (start > 0)
            kept[i] *= factor;
        if (end < count)
            kept[remaining - 1 - i] *= factor;
    }
    return result;
}

double Result::time(double seconds) const {
    if (!trimmed() || !std::isfinite(seconds))
        return seconds;
    const double moved = std::clamp(seconds - leadSeconds(), 0.0, durationSeconds());
    // Halves away from zero; the value is never negative here.
    return std::round(moved * 1'000'000.0) / 1'000'000.0;
}

std::vector<WordTiming> Result::words(const std::vector<WordTiming>& words) const {
    if (!trimmed())
        return words;
    std::vector<WordTiming> out;
    out.reserve(words.size());
    for (const auto& word : words)
        out.push_back(WordTiming{word.text, time(word.start), time(word.end)});
    return out;
}

std::optional<JSValue> Result::words(const std::optional<JSValue>& json) const {
    if (!trimmed() || !json || !json->isArray())
        return json;
    JSValue out = *json;
    for (auto& element : *out.arrayValue()) {
        JSObject* object = element.objectValue();
        if (!object)
            continue;
        for (const char* key : {"start", "end"})
            if (const JSValue* value = object->get(key); value && value->isNumber())
                object->set(key, JSValue(time(*value->numberValue())));
    }
    return out;
}

std::optional<JSValue> Result::alignment(const std::optional<JSValue>& json) const {
    if (!trimmed() || !json || !json->isObject())
        return json;
    JSValue out = *json;
    JSObject& object = *out.objectValue();
    for (const char* key : {"character_start_times_seconds", "character_end_times_seconds"}) {
        JSValue* member = object.get(key);
        if (!member || !member->isArray())
            continue;
        for (auto& element : *member->arrayValue())
            if (element.isNumber())
                element = JSValue(time(*element.numberValue()));
    }
    return out;
}

JSValue Result::recorded(const std::optional<JSValue>& json) const {
    JSObject object = json && json->isObject() ? *json->objectValue() : JSObject{};
    object.set("leadTrimmedSamples", JSValue(leadTrimmedSamples));
    object.set("tailTrimmedSamples", JSValue(tailTrimmedSamples));
    return object;
}

} // namespace SilenceTrim

} // namespace VudodUro
