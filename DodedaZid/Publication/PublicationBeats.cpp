// The leaves of a publication: geometry, targets, actions, beats, walkthrough recordings
// and highlights.
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Publication/Publication.h"
#include "DodedaZid/Publication/PublicationFields.h"

namespace DodedaZid {

Publication::Rect Publication::Rect::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.number("x"), r.number("y"), r.number("width"), r.number("height")};
}
JSONValue Publication::Rect::json() const {
    return JSONObject{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

Publication::Point Publication::Point::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.number("x"), r.number("y")};
}
JSONValue Publication::Point::json() const { return JSONObject{{"x", x}, {"y", y}}; }

Publication::TimeRange Publication::TimeRange::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.number("start"), r.number("end")};
}
JSONValue Publication::TimeRange::json() const { return JSONObject{{"start", start}, {"end", end}}; }

Publication::Target Publication::Target::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.optionalString("label"), r.optionalString("role"), r.optionalString("identifier"),
            r.optionalRecord("frame", Rect::fromJSON), r.optionalRecord("point", Point::fromJSON)};
}
JSONValue Publication::Target::json() const {
    JSONObject o;
    o.setIfPresent("label", label);
    o.setIfPresent("role", role);
    o.setIfPresent("identifier", identifier);
    o.setIfPresent("frame", frame);
    o.setIfPresent("point", point);
    return o;
}

Publication::Action Publication::Action::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("kind"), r.optionalString("text"), r.optionalString("keys")};
}
JSONValue Publication::Action::json() const {
    JSONObject o;
    o.set("kind", kind);
    o.setIfPresent("text", text);
    o.setIfPresent("keys", keys);
    return o;
}

Publication::Beat::Input Publication::Beat::Input::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.optionalString("text"), r.optionalString("keys"), r.optionalBoolean("withheld")};
}
JSONValue Publication::Beat::Input::json() const {
    JSONObject o;
    o.setIfPresent("text", text);
    o.setIfPresent("keys", keys);
    o.setIfPresent("withheld", withheld);
    return o;
}

Publication::BeatRecording Publication::BeatRecording::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("id"),
            r.number("at"),
            r.optionalNumber("done"),
            r.optionalNumber("end"),
            r.optionalRecord("target", Target::fromJSON),
            r.optionalRecord("to", Point::fromJSON)};
}
JSONValue Publication::BeatRecording::json() const {
    JSONObject o;
    o.set("id", id);
    o.set("at", at);
    o.setIfPresent("done", done);
    o.setIfPresent("end", end);
    o.setIfPresent("target", target);
    o.setIfPresent("to", to);
    return o;
}

Publication::Beat Publication::Beat::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Beat beat;
    beat.id = r.string("id");
    beat.kind = r.string("kind");
    beat.text = r.string("text");
    beat.picture = r.optionalString("picture");
    beat.target = r.optionalRecord("target", Target::fromJSON);
    beat.to = r.optionalRecord("to", Point::fromJSON);
    beat.input = r.optionalRecord("input", Input::fromJSON);
    beat.video = r.optionalRecord("video", TimeRange::fromJSON);
    beat.recording = r.optionalRecord("recording", BeatRecording::fromJSON);
    return beat;
}
JSONValue Publication::Beat::json() const {
    JSONObject o;
    o.set("id", id);
    o.set("kind", kind);
    o.set("text", text);
    o.setIfPresent("picture", picture);
    o.setIfPresent("target", target);
    o.setIfPresent("to", to);
    o.setIfPresent("input", input);
    o.setIfPresent("video", video);
    o.setIfPresent("recording", recording);
    return o;
}

Publication::Recording Publication::Recording::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("file"), r.number("width"), r.number("height"), r.number("duration")};
}
JSONValue Publication::Recording::json() const {
    return JSONObject{{"file", file}, {"width", width}, {"height", height}, {"duration", duration}};
}

Publication::Highlight Publication::Highlight::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Highlight highlight;
    highlight.rect = r.record("rect", Rect::fromJSON);
    highlight.kind = PublicationFields::optionalWord(r, "kind", parseHighlightKind,
                                                     "\"outline\", \"verticalSpan\", \"insertion\" or \"drag\"");
    highlight.to = r.optionalRecord("to", Rect::fromJSON);
    highlight.label = r.optionalString("label");
    highlight.item = r.optionalInteger("item");
    return highlight;
}
JSONValue Publication::Highlight::json() const {
    JSONObject o;
    o.set("rect", rect);
    if (kind)
        o.set("kind", toString(*kind));
    o.setIfPresent("to", to);
    o.setIfPresent("label", label);
    if (item)
        o.set("item", JSONValue::integer(*item));
    return o;
}

} // namespace DodedaZid
