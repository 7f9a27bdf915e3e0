#include "DodedaZid/Compiler/MediaFacts.h"

#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Compiler/Pacing.h"
#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

// ---- VoiceEntry

VoiceEntry VoiceEntry::ready(std::int64_t samples, std::optional<std::string> path, std::optional<std::string> sha,
                             std::optional<std::string> key, std::optional<std::vector<JSONValue>> words,
                             std::optional<std::int64_t> sampleRate) {
    JSONObject clip;
    clip.setIfPresent("path", path);
    clip.set("samples", JSONValue::integer(samples));
    if (sampleRate)
        clip.set("sampleRate", JSONValue::integer(*sampleRate));
    clip.setIfPresent("sha", sha);
    clip.setIfPresent("key", key);
    if (words)
        clip.set("words", JSONValue(*words));
    return VoiceEntry{"ready", std::move(clip)};
}

VoiceEntry VoiceEntry::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    VoiceEntry voice;
    voice.status = reader.string("status");
    if (const JSONValue* clip = reader.get("clip"); clip && clip->isObject())
        voice.clip = *clip->objectValue();
    return voice;
}

JSONValue VoiceEntry::json() const {
    JSONObject object;
    object.set("status", status);
    object.setIfPresent("clip", clip);
    return object;
}

// ---- AnalysisSpan

AnalysisSpan AnalysisSpan::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    AnalysisSpan span;
    span.start = reader.number("start");
    span.end = reader.number("end");
    span.kind = reader.string("kind");
    return span;
}

JSONValue AnalysisSpan::json() const {
    JSONObject object;
    object.set("start", start);
    object.set("end", end);
    object.set("kind", kind);
    return object;
}

// ---- PictureAnalysis

PictureAnalysis PictureAnalysis::current(std::string path, const std::vector<std::pair<double, double>>& still,
                                         const std::vector<std::pair<double, double>>& wait,
                                         const std::vector<std::pair<double, double>>& reading) {
    PictureAnalysis analysis;
    analysis.status = "current";
    analysis.path = std::move(path);
    analysis.sha256 = std::string(64, '0');
    analysis.spans = Pacing::normalizeSpans(still, wait, reading, 0);
    return analysis;
}

PictureAnalysis PictureAnalysis::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    PictureAnalysis analysis;
    analysis.status = reader.string("status");
    analysis.path = reader.optionalString("path");
    analysis.sha256 = reader.optionalString("sha256");
    analysis.message = reader.optionalString("message");
    analysis.durationSeconds = reader.optionalNumber("durationSeconds");
    if (reader.get("spans"))
        analysis.spans = reader.array("spans", AnalysisSpan::fromJSON);
    if (const JSONValue* counts = reader.get("counts"); counts && counts->isObject())
        analysis.counts = *counts->objectValue();
    return analysis;
}

JSONValue PictureAnalysis::json() const {
    JSONObject object;
    object.set("status", status);
    object.set("path", path);
    object.set("sha256", sha256);
    object.setIfPresent("message", message);
    object.setIfPresent("durationSeconds", durationSeconds);
    if (spans) {
        JSONValue::Array elements;
        for (const auto& span : *spans)
            elements.push_back(span.json());
        object.set("spans", JSONValue(std::move(elements)));
    }
    object.setIfPresent("counts", counts);
    return object;
}

// ---- ClickRings

ClickRings ClickRings::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ClickRings rings;
    rings.status = reader.string("status");
    rings.seconds = reader.array("seconds", [](const JSONValue& value, const std::string& at) {
        const auto number = value.numberValue();
        if (!number)
            throw StudioError(at + ": must be a finite number.");
        return *number;
    });
    rings.message = reader.optionalString("message");
    return rings;
}

JSONValue ClickRings::json() const {
    JSONObject object;
    object.set("status", status);
    object.set("seconds", seconds);
    object.setIfPresent("message", message);
    return object;
}

// ---- SourceMedia

SourceMedia::SourceMedia(const std::string& path, double durationSeconds, std::optional<std::int64_t> width,
                         std::optional<std::int64_t> height, std::optional<double> originSeconds) {
    object.set("path", path);
    object.set("durationSeconds", durationSeconds);
    object.setIfPresent("originSeconds", originSeconds);
    if (width)
        object.set("width", JSONValue::integer(*width));
    if (height)
        object.set("height", JSONValue::integer(*height));
}

std::optional<std::string> SourceMedia::path() const {
    const JSONValue* value = object.get("path");
    if (!value || !value->isString())
        return std::nullopt;
    return *value->stringValue();
}

std::optional<double> SourceMedia::durationSeconds() const {
    const JSONValue* value = object.get("durationSeconds");
    return value ? value->numberValue() : std::nullopt;
}

namespace {

std::optional<JSONValue> member(const JSONObject& object, std::string_view key) {
    if (const JSONValue* value = object.get(key))
        return *value;
    return std::nullopt;
}

} // namespace

std::optional<JSONValue> SourceMedia::width() const {
    return member(object, "width");
}

std::optional<JSONValue> SourceMedia::height() const {
    return member(object, "height");
}

std::optional<JSONValue> SourceMedia::identity() const {
    return member(object, "identity");
}

// ---- ActionSpan, ActionInputStart

const std::set<std::string, std::less<>> ActionSpan::pointerTools = {"click", "grab", "drop", "drag",
                                                                     "hover", "move", "scroll"};

std::vector<ActionSpan> ActionSpan::spans(const TakeFraming& facts) {
    std::vector<ActionSpan> spans;
    for (const auto& action : facts.actions) {
        if (!action.inputStart)
            continue;
        const std::optional<double> end = action.settled ? action.settled : action.inputEnd;
        if (!end || !(*action.inputStart < *end))
            continue;
        const bool pointer = pointerTools.contains(action.tool);
        const bool longPress = action.tool == "press" && !action.keys && *end - *action.inputStart >= 0.4;
        if (pointer || longPress)
            spans.push_back(ActionSpan{action.eventId, *action.inputStart, *end});
    }
    return spans;
}

std::vector<ActionInputStart> ActionInputStart::starts(const TakeFraming& facts) {
    std::vector<ActionInputStart> starts;
    for (const auto& action : facts.actions)
        if (action.inputStart)
            starts.push_back(ActionInputStart{action.eventId, *action.inputStart});
    return starts;
}

} // namespace DodedaZid
