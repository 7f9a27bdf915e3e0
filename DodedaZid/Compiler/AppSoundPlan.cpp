#include "DodedaZid/Compiler/AppSoundPlan.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/Compiler/NumberLists.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <cstdlib>

namespace DodedaZid {

namespace {

constexpr double samplesPerSecond = 48000;

// Math.round of a sample position; none when it is not a count (the compiler never makes
// such values, and a shot that would need one yields nothing).
std::optional<std::int64_t> roundedSample(double value) {
    return MediaMath::roundedCountOrNone(value);
}

std::optional<std::int64_t> frameSample(std::optional<std::int64_t> frame, const FrameRate& rate) {
    return roundedSample(static_cast<double>(frame.value_or(0)) * static_cast<double>(rate.denominator) *
                         samplesPerSecond / static_cast<double>(rate.numerator));
}

} // namespace

std::vector<AppSoundPlan::Segment> AppSoundPlan::place(const std::vector<Shot>& shots, const FrameRate& rate,
                                                       const std::map<std::string, std::string>& paths) {
    std::vector<Segment> segments;
    if (shots.empty())
        return segments;
    const auto frameSamples =
        roundedSample(static_cast<double>(rate.denominator) * samplesPerSecond / static_cast<double>(rate.numerator));
    if (!frameSamples)
        return segments;
    for (const auto& shot : shots) {
        if (shot.type != ShotKind::play || shot.speed || shot.isRemoved())
            continue;
        const auto found = paths.find(shot.sourceId);
        if (found == paths.end())
            continue;
        const auto outStart = frameSample(shot.outputStartFrame, rate);
        const auto outEnd = frameSample(shot.outputEndFrame, rate);
        const auto srcStart = roundedSample(shot.startSeconds * samplesPerSecond);
        const auto srcLength = roundedSample((shot.endSeconds - shot.startSeconds) * samplesPerSecond);
        if (!outStart || !outEnd || !srcStart || !srcLength)
            continue;
        const std::int64_t length = std::min(*outEnd - *outStart, *srcLength);
        if (length < 1 || *srcStart < 0)
            continue;
        if (!segments.empty()) {
            Segment& last = segments.back();
            const std::int64_t gap = std::llabs(last.outputStartSample + last.samples - *outStart);
            const std::int64_t drift =
                std::llabs((*srcStart - last.sourceStartSample) - (*outStart - last.outputStartSample));
            if (last.path == found->second && last.sceneId == shot.sceneId && gap <= *frameSamples && drift <= 48) {
                last.samples = *outStart + length - last.outputStartSample;
                continue;
            }
        }
        segments.push_back(Segment{found->second, shot.sceneId, *outStart, *srcStart, length});
    }
    return segments;
}

std::vector<AppSoundPlan::Span> AppSoundPlan::audibleSpans(const std::vector<Segment>& segments,
                                                           const std::map<std::string, Source>& sources) {
    std::map<std::string, const std::vector<AnalysisSpan>*> byPath;
    for (const auto& [sourceId, source] : sources)
        byPath.emplace(source.path, &source.audible);
    std::vector<Span> spans;
    for (const auto& segment : segments) {
        const auto found = byPath.find(segment.path);
        if (found == byPath.end())
            continue;
        const std::int64_t recordingEnd = segment.sourceStartSample + segment.samples;
        for (const auto& span : *found->second) {
            const auto spanStart = roundedSample(span.start * samplesPerSecond);
            const auto spanEnd = roundedSample(span.end * samplesPerSecond);
            if (!spanStart || !spanEnd)
                continue;
            const std::int64_t lo = std::max(segment.sourceStartSample, *spanStart);
            const std::int64_t hi = std::min(recordingEnd, *spanEnd);
            if (lo < hi)
                spans.push_back(Span{segment.outputStartSample + lo - segment.sourceStartSample,
                                     segment.outputStartSample + hi - segment.sourceStartSample});
        }
    }
    return spans;
}

AppSoundPlan::Segment AppSoundPlan::Segment::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Segment segment;
    segment.path = reader.string("path");
    segment.sceneId = reader.string("sceneId");
    segment.outputStartSample = reader.integer("outputStartSample");
    segment.sourceStartSample = reader.integer("sourceStartSample");
    segment.samples = reader.integer("samples");
    return segment;
}

JSONValue AppSoundPlan::Segment::json() const {
    JSONObject object;
    object.set("path", path);
    object.set("sceneId", sceneId);
    object.set("outputStartSample", JSONValue::integer(outputStartSample));
    object.set("sourceStartSample", JSONValue::integer(sourceStartSample));
    object.set("samples", JSONValue::integer(samples));
    return object;
}

AppSoundPlan AppSoundPlan::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    AppSoundPlan plan;
    plan.gainDb = reader.number("gainDb");
    plan.duckDb = reader.number("duckDb");
    plan.segments = reader.array("segments", Segment::fromJSON);
    const JSONValue* audible = reader.get("audible");
    if (!audible || !audible->isArray())
        return plan;
    for (const auto& element : *audible->arrayValue()) {
        const JSONValue::Array* pair = element.arrayValue();
        if (!pair || pair->size() != 2)
            continue;
        const auto start = (*pair)[0].numberValue();
        const auto end = (*pair)[1].numberValue();
        if (!start || !end)
            continue;
        // Numbers beyond a count (1e300) are skipped like any other malformed element.
        const auto startSample = MediaMath::truncatedCountOrNone(*start);
        const auto endSample = MediaMath::truncatedCountOrNone(*end);
        if (startSample && endSample)
            plan.audible.push_back(Span{*startSample, *endSample});
    }
    return plan;
}

JSONValue AppSoundPlan::json() const {
    JSONObject object;
    object.set("gainDb", gainDb);
    object.set("duckDb", duckDb);
    object.set("segments", segments);
    JSONValue::Array spans;
    spans.reserve(audible.size());
    for (const auto& span : audible)
        spans.push_back(JSONValue::array({JSONValue::integer(span.start), JSONValue::integer(span.end)}));
    object.set("audible", JSONValue(std::move(spans)));
    return object;
}

} // namespace DodedaZid
