#include "DodedaZid/Model/SceneEdit.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Quality/Pace.h"

namespace DodedaZid {

std::string_view toString(EditMode mode) {
    return mode == EditMode::manual ? "manual" : "fit";
}

std::optional<EditMode> parseEditMode(std::string_view word) {
    if (word == "fit")
        return EditMode::fit;
    if (word == "manual")
        return EditMode::manual;
    return std::nullopt;
}

std::string_view toString(ShotKind kind) {
    switch (kind) {
    case ShotKind::play: return "play";
    case ShotKind::hold: return "hold";
    case ShotKind::graphic: return "graphic";
    }
    return "";
}

std::optional<ShotKind> parseShotKind(std::string_view word) {
    for (auto kind : {ShotKind::play, ShotKind::hold, ShotKind::graphic})
        if (toString(kind) == word)
            return kind;
    return std::nullopt;
}

EditHold EditHold::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    EditHold hold;
    hold.id = reader.string("id");
    hold.atSeconds = reader.number("atSeconds");
    hold.durationSeconds = reader.number("durationSeconds");
    hold.frameSeconds = reader.optionalNumber("frameSeconds");
    hold.origin = reader.optionalString("origin");
    return hold;
}

JSONValue EditHold::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("atSeconds", atSeconds);
    object.set("durationSeconds", durationSeconds);
    object.set("frameSeconds", frameSeconds);
    object.setIfPresent("origin", origin);
    return object;
}

EditCut EditCut::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    EditCut cut;
    cut.id = reader.string("id");
    cut.startSeconds = reader.number("startSeconds");
    cut.endSeconds = reader.number("endSeconds");
    cut.action = reader.string("action");
    cut.origin = reader.optionalString("origin");
    return cut;
}

JSONValue EditCut::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("startSeconds", startSeconds);
    object.set("endSeconds", endSeconds);
    object.set("action", action);
    object.setIfPresent("origin", origin);
    return object;
}

EditShot EditShot::play(std::string id, double startSeconds, double endSeconds, std::optional<double> speed,
                        std::optional<bool> removed) {
    EditShot shot;
    shot.id = std::move(id);
    shot.type = ShotKind::play;
    shot.startSeconds = startSeconds;
    shot.endSeconds = endSeconds;
    shot.speed = speed;
    shot.removed = removed;
    return shot;
}

EditShot EditShot::hold(std::string id, double atSeconds, double durationSeconds, std::optional<bool> removed) {
    EditShot shot;
    shot.id = std::move(id);
    shot.type = ShotKind::hold;
    shot.atSeconds = atSeconds;
    shot.durationSeconds = durationSeconds;
    shot.removed = removed;
    return shot;
}

EditShot EditShot::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    EditShot shot;
    shot.id = reader.string("id");
    const std::string type = reader.string("type");
    // A manual edit's shot is play or hold; a graphic shot exists only in compiled plans.
    if (type == "play")
        shot.type = ShotKind::play;
    else if (type == "hold")
        shot.type = ShotKind::hold;
    else
        throw StudioError(path + ": does not match exactly one allowed shape.");
    shot.startSeconds = reader.optionalNumber("startSeconds");
    shot.endSeconds = reader.optionalNumber("endSeconds");
    shot.atSeconds = reader.optionalNumber("atSeconds");
    shot.durationSeconds = reader.optionalNumber("durationSeconds");
    shot.removed = reader.optionalBoolean("removed");
    shot.speed = reader.optionalNumber("speed");
    shot.take = reader.optionalString("take");
    return shot;
}

JSONValue EditShot::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("type", std::string(toString(type)));
    object.setIfPresent("startSeconds", startSeconds);
    object.setIfPresent("endSeconds", endSeconds);
    object.setIfPresent("atSeconds", atSeconds);
    object.setIfPresent("durationSeconds", durationSeconds);
    object.setIfPresent("removed", removed);
    object.setIfPresent("speed", speed);
    object.setIfPresent("take", take);
    return object;
}

SpeedSpan SpeedSpan::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    SpeedSpan span;
    span.startSeconds = reader.number("startSeconds");
    span.endSeconds = reader.number("endSeconds");
    span.speed = reader.number("speed");
    span.origin = reader.optionalString("origin");
    return span;
}

JSONValue SpeedSpan::json() const {
    JSONObject object;
    object.set("startSeconds", startSeconds);
    object.set("endSeconds", endSeconds);
    object.set("speed", speed);
    object.setIfPresent("origin", origin);
    return object;
}

SceneEdit SceneEdit::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    SceneEdit edit;
    const auto mode = parseEditMode(reader.string("mode"));
    if (!mode)
        throw StudioError(path + ".mode: choose \"fit\", \"manual\".");
    edit.mode = *mode;
    edit.openingHoldSeconds = reader.number("openingHoldSeconds");
    edit.endingHoldSeconds = reader.number("endingHoldSeconds");
    edit.speechLeadSeconds = reader.number("speechLeadSeconds");
    // A gap of exactly the default counts as following the tutorial's pace.
    const double gap = reader.number("speechGapSeconds");
    if (gap != defaultSpeechGapSeconds)
        edit.setSpeechGapSeconds(gap);
    if (const auto maxHold = reader.optionalNumber("maxHoldSeconds"))
        edit.setMaxHoldSeconds(*maxHold);
    edit.allowLongHolds = reader.boolean("allowLongHolds");
    edit.openingFrameSeconds = reader.optionalNumber("openingFrameSeconds");
    edit.endingFrameSeconds = reader.optionalNumber("endingFrameSeconds");
    edit.holds = reader.array("holds", EditHold::fromJSON);
    edit.cuts = reader.array("cuts", EditCut::fromJSON);
    edit.shots = reader.array("shots", EditShot::fromJSON);
    if (reader.get("omittedNarration"))
        edit.omittedNarration = reader.strings("omittedNarration");
    if (reader.get("speed"))
        edit.speed = reader.array("speed", SpeedSpan::fromJSON);
    edit.speedRampSeconds = reader.optionalNumber("speedRampSeconds");
    return edit;
}

JSONValue SceneEdit::json() const {
    JSONObject object;
    object.set("mode", std::string(toString(mode)));
    object.set("openingHoldSeconds", openingHoldSeconds);
    object.set("endingHoldSeconds", endingHoldSeconds);
    object.set("speechLeadSeconds", speechLeadSeconds);
    // Values that follow the tutorial's pace are never written.
    object.set("speechGapSeconds", speechGapIsOwn_ ? speechGapSeconds_ : defaultSpeechGapSeconds);
    if (maxHoldIsOwn_)
        object.set("maxHoldSeconds", maxHoldSeconds_);
    object.set("allowLongHolds", allowLongHolds);
    object.set("openingFrameSeconds", openingFrameSeconds);
    object.set("endingFrameSeconds", endingFrameSeconds);
    object.set("holds", holds);
    object.set("cuts", cuts);
    object.set("shots", shots);
    object.setIfPresent("omittedNarration", omittedNarration);
    object.setIfPresent("speed", speed);
    object.setIfPresent("speedRampSeconds", speedRampSeconds);
    return object;
}

double SceneEdit::speedRamp(const QualityContract* contract) const {
    double ramp = defaultSpeedRampSeconds;
    if (speedRampSeconds)
        ramp = *speedRampSeconds;
    else if (contract)
        ramp = contract->speedRampSeconds.value_or(defaultSpeedRampSeconds);
    return ramp >= 0 ? ramp : 0;
}

void SceneEdit::follow(const Pace& pace) {
    if (!maxHoldIsOwn_)
        maxHoldSeconds_ = pace.maxHoldSeconds;
    if (!speechGapIsOwn_)
        speechGapSeconds_ = pace.lineGapSeconds;
}

} // namespace DodedaZid
