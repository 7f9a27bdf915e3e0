#include "DodedaZid/Edit/SourceTimeline.h"

#include "DodedaZid/Compiler/MediaMath.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/SampleRate.h"
#include "DodedaZid/Model/StableSort.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace DodedaZid::SourceTimeline {

namespace {

constexpr double sampleRate = static_cast<double>(SR);
constexpr std::size_t maximumRows = 1000;
constexpr double longestSource = 86400;
constexpr double shortestEstimate = 0.6;

double toSeconds(std::int64_t samples) {
    return static_cast<double>(samples) / sampleRate;
}

// Seconds on the sample clock; callers pass values already held within their ranges.
std::int64_t toSamples(double seconds) {
    return MediaMath::roundedCount(seconds * sampleRate, "A time does not fit the sample clock.");
}

bool isFiniteWithin(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

void checkSpeed(double speed) {
    if (!isFiniteWithin(speed, 0.7, 1.2))
        throw StudioError("Voice speed must be between 0.7 and 1.2.");
}

JSONValue member(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.get(key);
    return value ? *value : JSONValue(nullptr);
}

// The measured length of a ready voice, or the failure that names the voice.
std::int64_t measuredSamples(std::int64_t id, const VoiceEntry& voice) {
    const StudioError invalid("Voice " + std::to_string(id) + " has invalid measured audio timing.");
    if (!voice.clip || voice.clip->isEmpty())
        throw invalid;
    const JSONObject& clip = *voice.clip;
    const JSONValue* samples = clip.get("samples");
    const auto count = samples ? samples->safeIntegerValue() : std::nullopt;
    if (!count || *count < 1)
        throw invalid;
    const JSONValue* path = clip.get("path");
    if (!path || !path->isTruthy())
        throw invalid;
    const JSONValue* rate = clip.get("sampleRate");
    if (rate && rate->isTruthy() && rate->numberValue() != std::optional<double>(sampleRate))
        throw invalid;
    return *count;
}

std::string silenceLine(std::int64_t from, std::int64_t to) {
    return "<silence start=\"" + studioTime(toSeconds(from), true) + "\" length=\"" +
           studioTime(toSeconds(to - from), true) + "\" />";
}

} // namespace

double Clip::startSeconds() const { return toSeconds(startSample); }
double Clip::endSeconds() const { return toSeconds(endSample); }
double Clip::durationSeconds() const { return toSeconds(samples); }

double Gap::startSeconds() const { return toSeconds(startSample); }
double Gap::endSeconds() const { return toSeconds(endSample); }
double Gap::seconds() const { return toSeconds(endSample - startSample); }

double Timeline::durationSeconds() const { return toSeconds(totalSamples); }

JSONValue Clip::json() const {
    JSONObject object;
    if (removed)
        object.set("removed", true);
    object.set("id", JSONValue::integer(id));
    object.set("segmentId", JSONValue::integer(id));
    object.set("listIndex", JSONValue::integer(listIndex));
    object.set("text", text);
    object.set("sourceStartSeconds", sourceStartSeconds);
    object.set("sourceStartSample", JSONValue::integer(sourceStartSample));
    object.set("startSample", JSONValue::integer(startSample));
    object.set("endSample", JSONValue::integer(endSample));
    object.set("startSeconds", startSeconds());
    object.set("endSeconds", endSeconds());
    object.set("samples", JSONValue::integer(samples));
    object.set("durationSeconds", durationSeconds());
    object.set("shiftSamples", JSONValue::integer(shiftSamples));
    object.set("shiftSeconds", toSeconds(shiftSamples));
    object.set("beyondSourceSamples", JSONValue::integer(beyondSourceSamples));
    object.set("estimated", estimated);
    object.set("placementEstimated", placementEstimated);
    object.set("recordingState", recordingState);
    object.set("path", path);
    object.set("key", key);
    object.set("sha", sha);
    return object;
}

JSONValue Gap::json() const {
    JSONObject object;
    object.set("startSample", JSONValue::integer(startSample));
    object.set("endSample", JSONValue::integer(endSample));
    object.set("startSeconds", startSeconds());
    object.set("endSeconds", endSeconds());
    object.set("seconds", seconds());
    return object;
}

JSONValue Timeline::json() const {
    JSONObject object;
    object.set("version", 1);
    object.set("mode", "source-narration-preview");
    object.set("sampleRate", JSONValue::integer(SR));
    object.set("sourceDurationSeconds", sourceDurationSeconds);
    object.set("sourceSamples", JSONValue::integer(sourceSamples));
    object.set("gapSamples", JSONValue::integer(gapSamples));
    object.set("totalSamples", JSONValue::integer(totalSamples));
    object.set("durationSeconds", durationSeconds());
    object.set("overrunSamples", JSONValue::integer(overrunSamples));
    object.set("recordedCount", JSONValue::integer(recordedCount));
    object.set("estimatedCount", JSONValue::integer(estimatedCount));
    object.set("shiftedCount", JSONValue::integer(shiftedCount));
    object.set("removedCount", JSONValue::integer(removedCount));
    object.set("estimateMethod", estimateMethod);
    object.set("clips", clips);
    object.set("gaps", gaps);
    return object;
}

double estimateNarrationSeconds(const std::string& text, double speed) {
    checkSpeed(speed);
    const double seconds = static_cast<double>(jsWordCount(text)) * 60 / (speed * estimateWordsPerMinute);
    return std::max(seconds, shortestEstimate);
}

Timeline sourceNarrationTimeline(const std::vector<Row>& rows, const std::map<std::int64_t, VoiceEntry>& status,
                                 double sourceDurationSeconds, double gapSeconds, double speed,
                                 const std::vector<std::int64_t>& removedIds) {
    if (rows.size() > maximumRows)
        throw StudioError("The source timeline supports up to 1,000 narration clips.");
    if (!isFiniteWithin(sourceDurationSeconds, 0, longestSource))
        throw StudioError("Source duration must be between 0 and 86400.");
    if (!isFiniteWithin(gapSeconds, 0, 10))
        throw StudioError("Narration gap must be between 0 and 10.");
    checkSpeed(speed);
    const std::set<std::int64_t> removed(removedIds.begin(), removedIds.end());
    if (removedIds.size() > maximumRows || removed.size() != removedIds.size() ||
        std::any_of(removedIds.begin(), removedIds.end(), [](std::int64_t id) { return id < 1; }))
        throw StudioError("Removed narration IDs must be unique positive integers.");

    Timeline timeline;
    timeline.sourceDurationSeconds = sourceDurationSeconds;
    timeline.sourceSamples = toSamples(sourceDurationSeconds);
    timeline.gapSamples = toSamples(gapSeconds);

    struct Indexed {
        const Row* row;
        std::int64_t listIndex;
    };
    std::vector<Indexed> ordered;
    std::set<std::int64_t> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.id < 1 || !seen.insert(row.id).second)
            throw StudioError("Timeline narration needs unique positive item IDs.");
        if (!isFiniteWithin(row.sourceStartSeconds, 0, longestSource))
            throw StudioError("Narration source anchor must be between 0 and 86400.");
        if (jsTrimmed(row.text).empty())
            throw StudioError("Timeline narration must contain text.");
        ordered.push_back({&row, static_cast<std::int64_t>(i)});
    }
    ordered = stableSorted(ordered, [](const Indexed& a, const Indexed& b) {
        return a.row->sourceStartSeconds < b.row->sourceStartSeconds;
    });

    std::int64_t previousEnd = 0;
    bool previousPlacementEstimated = false;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const Row& row = *ordered[i].row;
        Clip clip;
        clip.id = row.id;
        clip.listIndex = ordered[i].listIndex;
        clip.text = row.text;
        clip.sourceStartSeconds = row.sourceStartSeconds;

        const auto voice = status.find(row.id);
        const bool ready = voice != status.end() && voice->second.status == "ready";
        if (ready) {
            clip.samples = measuredSamples(row.id, voice->second);
            const JSONObject& facts = *voice->second.clip;
            clip.path = member(facts, "path");
            clip.key = member(facts, "key");
            clip.sha = member(facts, "sha");
            clip.recordingState = "recorded";
        } else {
            clip.samples = toSamples(estimateNarrationSeconds(row.text, speed));
            clip.estimated = true;
            clip.recordingState = voice != status.end() && voice->second.status == "stale" ? "stale" : "missing";
        }

        clip.sourceStartSample = toSamples(row.sourceStartSeconds);
        const std::int64_t earliest = i == 0 ? 0 : previousEnd + timeline.gapSamples;
        clip.startSample = std::max(clip.sourceStartSample, earliest);
        clip.endSample = clip.startSample + clip.samples;
        if (previousEnd < clip.startSample)
            timeline.gaps.push_back(Gap{previousEnd, clip.startSample});
        const bool pushed = clip.sourceStartSample < earliest;
        if (clip.estimated)
            ++timeline.estimatedCount;
        else
            ++timeline.recordedCount;
        if (pushed)
            ++timeline.shiftedCount;
        clip.removed = removed.count(row.id) > 0;
        clip.shiftSamples = clip.startSample - clip.sourceStartSample;
        clip.beyondSourceSamples =
            std::max<std::int64_t>(0, clip.endSample - std::max(timeline.sourceSamples, clip.startSample));
        clip.placementEstimated = clip.estimated || (previousPlacementEstimated && pushed);

        previousEnd = clip.endSample;
        previousPlacementEstimated = clip.placementEstimated;
        if (clip.removed)
            ++timeline.removedCount;
        timeline.clips.push_back(std::move(clip));
    }
    timeline.totalSamples = std::max(timeline.sourceSamples, previousEnd);
    timeline.overrunSamples = std::max<std::int64_t>(0, previousEnd - timeline.sourceSamples);
    timeline.estimateMethod = "Unrecorded clips: " + jsNumberString(estimateWordsPerMinute) + " words/minute \u00d7 voice speed " +
                              jsNumberString(speed) + "; minimum 0.6 s. Estimates are silent placeholders, not recordings.";
    return timeline;
}

std::optional<AudioWindow> audioWindow(const Clip& clip, double sourceTime, double contextTime, double rate) {
    if (rate != 1 && rate != 1.5 && rate != 2)
        throw StudioError("Invalid preview rate.");
    if (clip.removed || clip.estimated || !clip.path.isTruthy())
        return std::nullopt;
    if (sourceTime >= clip.endSeconds())
        return std::nullopt;
    const double offset = std::max(0.0, sourceTime - clip.startSeconds());
    const double remaining = clip.durationSeconds() - offset;
    if (remaining <= 0)
        return std::nullopt;
    return AudioWindow{contextTime + std::max(0.0, clip.startSeconds() - sourceTime) / rate, offset, remaining};
}

std::string sourceTimingReport(const Timeline& timeline) {
    std::vector<std::string> lines;
    lines.emplace_back("SOURCE-ALIGNED REVIEW TIMING \u2022 48000 samples/second. Video plays unchanged.");
    lines.push_back("Speech starts at its source anchor unless moved later to avoid overlap, with " +
                    jsToFixed(toSeconds(timeline.gapSamples), 3) + " s minimum gap.");
    lines.push_back(timeline.estimateMethod);
    std::int64_t previousEnd = 0;
    for (const auto& clip : timeline.clips) {
        if (previousEnd < clip.startSample)
            lines.push_back(silenceLine(previousEnd, clip.startSample));
        lines.push_back("<say id=\"" + std::to_string(clip.id) + "\" source-start=\"" +
                        studioTime(clip.sourceStartSeconds, true) + "\" start=\"" + studioTime(clip.startSeconds(), true) +
                        "\" end=\"" + studioTime(clip.endSeconds(), true) + "\" samples=\"" +
                        std::to_string(clip.samples) + "\" estimated=\"" + (clip.estimated ? "true" : "false") +
                        "\" recording=\"" + clip.recordingState + "\">" + xmlEscape(clip.text) + "</say>");
        previousEnd = clip.endSample;
    }
    if (previousEnd < timeline.sourceSamples)
        lines.push_back(silenceLine(previousEnd, timeline.sourceSamples));
    if (timeline.overrunSamples != 0)
        lines.push_back("Narration overrun beyond source: " + studioTime(toSeconds(timeline.overrunSamples), true) +
                        ". Shorten or reposition narration; do not extend or edit the source video.");
    std::string report;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            report += '\n';
        report += lines[i];
    }
    return report;
}

double videoTimeForSource(double sourceTime, double origin, double duration) {
    double t = std::isnan(sourceTime) ? 0 : sourceTime;
    t = std::min(t, std::max(0.0, duration - 0.000001));
    t = std::max(0.0, t);
    return std::max(0.0, origin) + t;
}

double timeAtTimelinePoint(double clientX, double left, double scroll, double width, double duration) {
    const double t = duration * ((clientX - left + scroll) / std::max(width, 1.0));
    return std::max(0.0, std::min(t, duration));
}

std::string xmlEscape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace DodedaZid::SourceTimeline
