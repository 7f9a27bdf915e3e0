#include "DodedaZid/Compiler/Plan.h"

#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

namespace {

void setInteger(JSONObject& object, const std::string& key, std::int64_t value) {
    object.set(key, JSONValue::integer(value));
}

void setIntegerIfPresent(JSONObject& object, const std::string& key, const std::optional<std::int64_t>& value) {
    if (value)
        setInteger(object, key, *value);
}

} // namespace

// ---- Shot

namespace {

// The optional integers of a shot, in the order the document writes them.
struct ShotFrameField {
    const char* key;
    std::optional<std::int64_t> Shot::*member;
};

constexpr ShotFrameField shotFrameFields[] = {
    {"outputStartFrame", &Shot::outputStartFrame}, {"outputEndFrame", &Shot::outputEndFrame},
    {"baseStartFrame", &Shot::baseStartFrame},     {"editorStartFrame", &Shot::editorStartFrame},
    {"editorEndFrame", &Shot::editorEndFrame},     {"shotIndex", &Shot::shotIndex},
    {"beatIndex", &Shot::beatIndex},               {"graphicOffsetFrames", &Shot::graphicOffsetFrames},
};

} // namespace

Shot Shot::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Shot shot;
    const std::string word = reader.string("type");
    const auto kind = parseShotKind(word);
    if (!kind)
        throw StudioError(reader.pathOf("type") + ": unknown shot type.");
    shot.type = *kind;
    shot.startSeconds = reader.optionalNumber("startSeconds").value_or(0);
    shot.endSeconds = reader.optionalNumber("endSeconds").value_or(0);
    shot.atSeconds = reader.optionalNumber("atSeconds").value_or(0);
    shot.outputFrames = reader.integer("outputFrames");
    shot.speed = reader.optionalNumber("speed");
    shot.reason = reader.optionalString("reason").value_or("");
    shot.sceneId = reader.optionalString("sceneId").value_or("");
    shot.sourceId = reader.optionalString("sourceId").value_or("");
    shot.id = reader.optionalString("id");
    shot.removed = reader.optionalBoolean("removed");
    for (const auto& field : shotFrameFields)
        shot.*field.member = reader.optionalInteger(field.key);
    return shot;
}

JSONValue Shot::json() const {
    JSONObject object;
    object.set("type", toString(type));
    if (type == ShotKind::play) {
        object.set("startSeconds", startSeconds);
        object.set("endSeconds", endSeconds);
    } else if (type == ShotKind::hold) {
        object.set("atSeconds", atSeconds);
    }
    setInteger(object, "outputFrames", outputFrames);
    object.setIfPresent("speed", speed);
    object.set("reason", reason);
    object.set("sceneId", sceneId);
    object.set("sourceId", sourceId);
    object.setIfPresent("id", id);
    object.setIfPresent("removed", removed);
    for (const auto& field : shotFrameFields)
        setIntegerIfPresent(object, field.key, this->*field.member);
    return object;
}

// ---- Beat

Beat Beat::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Beat beat;
    beat.segmentId = reader.string("segmentId");
    beat.itemId = reader.string("itemId");
    beat.sceneId = reader.string("sceneId");
    beat.text = reader.string("text");
    beat.audioSamples = reader.integer("audioSamples");
    beat.estimated = reader.boolean("estimated");
    if (const JSONValue* value = reader.get("path"))
        beat.path = *value;
    if (const JSONValue* value = reader.get("sha"))
        beat.sha = *value;
    if (const JSONValue* value = reader.get("voiceKey"))
        beat.voiceKey = *value;
    if (const JSONValue* value = reader.get("words"))
        beat.words = *value;
    if (const JSONValue* value = reader.get("anchor"); value && !value->isNull())
        beat.anchor = Anchor::fromJSON(*value, reader.pathOf("anchor"));
    beat.sourceAnchorSeconds = reader.field("sourceAnchorSeconds", [](const JSONValue& value, const std::string& at) {
        const auto number = value.numberValue();
        if (!number)
            throw StudioError(at + ": must be a finite number.");
        return *number;
    });
    beat.audioStartSample = reader.optionalInteger("audioStartSample");
    beat.fixedOutput = reader.optionalBoolean("fixedOutput");
    beat.reason = reader.optionalString("reason");
    return beat;
}

JSONValue Beat::json() const {
    JSONObject object;
    object.set("segmentId", segmentId);
    object.set("itemId", itemId);
    object.set("sceneId", sceneId);
    object.set("text", text);
    setInteger(object, "audioSamples", audioSamples);
    object.set("estimated", estimated);
    object.setIfPresent("path", path);
    object.setIfPresent("sha", sha);
    object.setIfPresent("voiceKey", voiceKey);
    object.set("words", words);
    object.set("anchor", anchor ? anchor->json() : JSONValue(nullptr));
    object.set("sourceAnchorSeconds", sourceAnchorSeconds);
    setIntegerIfPresent(object, "audioStartSample", audioStartSample);
    object.setIfPresent("fixedOutput", fixedOutput);
    object.setIfPresent("reason", reason);
    return object;
}

// ---- Issue

Issue Issue::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Issue issue;
    issue.code = reader.string("code");
    issue.message = reader.string("message");
    issue.sceneId = reader.optionalString("sceneId");
    issue.narrationId = reader.optionalString("narrationId");
    issue.outputSeconds = reader.optionalNumber("outputSeconds");
    issue.sourceSeconds = reader.optionalNumber("sourceSeconds");
    return issue;
}

JSONValue Issue::json() const {
    JSONObject object;
    object.set("code", code);
    object.setIfPresent("sceneId", sceneId);
    object.set("message", message);
    object.setIfPresent("narrationId", narrationId);
    object.setIfPresent("outputSeconds", outputSeconds);
    object.setIfPresent("sourceSeconds", sourceSeconds);
    return object;
}

// ---- OutputPoint

JSONValue OutputPoint::json() const {
    JSONObject object;
    object.set("sourceId", sourceId);
    object.set("sceneId", sceneId);
    object.set("type", toString(type));
    object.set("sourceSeconds", sourceSeconds);
    object.set("shot", shot.json());
    return object;
}

// ---- Reduction

namespace {

struct ReductionCount {
    const char* key;
    std::int64_t Reduction::*member;
};

constexpr ReductionCount reductionCounts[] = {
    {"trimmedFrames", &Reduction::trimmedFrames}, {"spedSourceFrames", &Reduction::spedSourceFrames},
    {"spedOutputFrames", &Reduction::spedOutputFrames}, {"savedFrames", &Reduction::savedFrames},
    {"passages", &Reduction::passages},
};

} // namespace

Reduction Reduction::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Reduction reduction;
    reduction.applied = reader.boolean("applied");
    for (const auto& count : reductionCounts)
        reduction.*count.member = reader.integer(count.key);
    return reduction;
}

JSONValue Reduction::json() const {
    JSONObject object;
    object.set("applied", applied);
    for (const auto& count : reductionCounts)
        setInteger(object, count.key, this->*count.member);
    return object;
}

// ---- ScenePlan

ScenePlan ScenePlan::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    auto sceneKind = reader.optionalString("sceneKind");
    std::string sceneId = reader.string("sceneId");
    std::string title = reader.string("title");
    const bool enabled = reader.boolean("enabled");
    std::optional<SourceRange> sourceRange;
    if (const JSONValue* range = reader.get("sourceRange"); range && !range->isNull())
        sourceRange = SourceRange::fromJSON(*range, reader.pathOf("sourceRange"));
    auto takeId = reader.optionalString("takeId");
    std::optional<SourceMedia> source;
    if (const JSONValue* value = reader.get("source"); value && value->isObject())
        source = SourceMedia(*value->objectValue());
    std::optional<std::vector<SourceMedia>> otherSources;
    if (const JSONValue* value = reader.get("sources"); value && value->isArray()) {
        otherSources.emplace();
        for (const auto& element : *value->arrayValue())
            if (const auto* object = element.objectValue())
                otherSources->emplace_back(*object);
    }
    std::string captureStatus = reader.string("captureStatus");
    JSONObject output;
    if (const JSONValue* value = reader.get("output"); value && value->isObject())
        output = *value->objectValue();
    const JSONValue* rateValue = reader.get("rate");
    if (!rateValue)
        throw StudioError(reader.pathOf("rate") + ": must be an object.");
    FrameRate rate = FrameRate::fromJSON(*rateValue, reader.pathOf("rate"));

    ScenePlan plan(std::move(sceneId), std::move(title), enabled, std::move(captureStatus), std::move(output),
                   std::move(rate));
    plan.sceneKind = std::move(sceneKind);
    plan.sourceRange = sourceRange;
    plan.takeId = std::move(takeId);
    plan.source = std::move(source);
    plan.otherSources = std::move(otherSources);
    plan.shots = reader.array("shots", Shot::fromJSON);
    plan.editorShots = reader.array("editorShots", Shot::fromJSON);
    plan.beats = reader.array("beats", Beat::fromJSON);
    plan.totalFrames = reader.integer("totalFrames");
    plan.totalSamples = reader.integer("totalSamples");
    plan.durationSeconds = reader.number("durationSeconds");
    plan.removedNarration = reader.array("removedNarration", Beat::fromJSON);
    plan.issues = reader.array("issues", Issue::fromJSON);
    plan.warnings = reader.strings("warnings");
    plan.ready = reader.boolean("ready");
    plan.estimated = reader.boolean("estimated");
    plan.heldFrames = reader.integer("heldFrames");
    const JSONValue* statesValue = reader.get("captureStates");
    const JSONValue states = statesValue ? *statesValue : JSONValue(JSONObject());
    const JSONReader statesReader(states, reader.pathOf("captureStates"));
    plan.captureBefore = statesReader.string("before");
    plan.captureAfter = statesReader.string("after");
    if (const JSONValue* value = reader.get("graphic"); value && value->isObject())
        plan.graphic = *value->objectValue();
    if (reader.get("overlays"))
        plan.overlays = reader.array("overlays", ResolvedOverlay::fromJSON);
    if (const JSONValue* value = reader.get("transition"); value && !value->isNull())
        plan.transition = ResolvedTransition::fromJSON(*value, reader.pathOf("transition"));
    if (const JSONValue* value = reader.get("pictureAnalysis"); value && value->isObject())
        plan.pictureAnalysis = *value->objectValue();
    if (const JSONValue* value = reader.get("reduction"); value && !value->isNull())
        plan.reduction = Reduction::fromJSON(*value, reader.pathOf("reduction"));
    if (const JSONValue* value = reader.get("framing"); value && !value->isNull())
        plan.framing = ResolvedFraming::fromJSON(*value, reader.pathOf("framing"));
    if (reader.get("private"))
        plan.privateAreas = reader.array("private", ResolvedPrivateArea::fromJSON);
    if (reader.get("keyPresses"))
        plan.keyPresses = reader.array("keyPresses", ResolvedKeyPress::fromJSON);
    if (const JSONValue* value = reader.get("keyPressStyle"); value && value->isObject())
        plan.keyPressStyle = *value->objectValue();
    if (reader.get("keyPressesOff"))
        plan.keyPressesOff = reader.array("keyPressesOff", ResolvedKeyPress::fromJSON);
    return plan;
}

JSONValue ScenePlan::json() const {
    JSONObject object;
    setInteger(object, "version", 2);
    object.set("kind", "scene-schedule");
    object.setIfPresent("sceneKind", sceneKind);
    object.set("sceneId", sceneId);
    object.set("title", title);
    object.set("enabled", enabled);
    object.set("sourceRange", sourceRange);
    object.set("takeId", takeId);
    object.set("source", source);
    if (otherSources)
        object.set("sources", *otherSources);
    object.set("captureStatus", captureStatus);
    object.set("output", output);
    object.set("rate", rate.json());
    object.set("shots", shots);
    object.set("editorShots", editorShots);
    object.set("beats", beats);
    setInteger(object, "totalFrames", totalFrames);
    setInteger(object, "totalSamples", totalSamples);
    object.set("durationSeconds", durationSeconds);
    object.set("removedNarration", removedNarration);
    object.set("issues", issues);
    object.set("warnings", warnings);
    object.set("ready", ready);
    object.set("estimated", estimated);
    setInteger(object, "heldFrames", heldFrames);
    object.set("captureStates", JSONObject{{"before", captureBefore}, {"after", captureAfter}});
    object.setIfPresent("graphic", graphic);
    object.set("overlays", overlays);
    object.set("transition", transition);
    object.setIfPresent("pictureAnalysis", pictureAnalysis);
    object.setIfPresent("reduction", reduction);
    object.setIfPresent("framing", framing);
    if (privateAreas)
        object.set("private", *privateAreas);
    if (keyPresses)
        object.set("keyPresses", *keyPresses);
    object.setIfPresent("keyPressStyle", keyPressStyle);
    if (keyPressesOff)
        object.set("keyPressesOff", *keyPressesOff);
    return object;
}

} // namespace DodedaZid
