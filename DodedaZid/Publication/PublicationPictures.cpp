// The pictures of a publication, the pictures made for agents, agent sheets and the
// controls file of a picture.
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Publication/Publication.h"

namespace DodedaZid {

Publication::CloseUp Publication::CloseUp::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("file"), r.number("width"), r.number("height"), r.record("crop", Rect::fromJSON)};
}
JSONValue Publication::CloseUp::json() const {
    return JSONObject{{"file", file}, {"width", width}, {"height", height}, {"crop", crop.json()}};
}

Publication::AgentPictures Publication::AgentPictures::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.optionalRecord("marked", Image::fromJSON), r.optionalRecord("closeUp", CloseUp::fromJSON)};
}
JSONValue Publication::AgentPictures::json() const {
    JSONObject o;
    o.setIfPresent("marked", marked);
    o.setIfPresent("closeUp", closeUp);
    return o;
}

Publication::Picture Publication::Picture::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Picture picture;
    picture.id = r.string("id");
    picture.annotated = r.optionalRecord("annotated", Image::fromJSON);
    picture.clean = r.record("clean", Image::fromJSON);
    picture.controls = r.optionalString("controls");
    picture.alt = r.string("alt");
    picture.caption = r.optionalString("caption");
    picture.example = r.optionalBoolean("example");
    picture.annotations = r.optionalRecord("annotations", RawJSON::fromJSON);
    picture.highlights = r.optionalArray("highlights", Highlight::fromJSON);
    picture.view = r.optionalRecord("view", Rect::fromJSON);
    picture.agent = r.optionalRecord("agent", AgentPictures::fromJSON);
    return picture;
}
JSONValue Publication::Picture::json() const {
    JSONObject o;
    o.set("id", id);
    o.setIfPresent("annotated", annotated);
    o.set("clean", clean);
    o.setIfPresent("controls", controls);
    o.set("alt", alt);
    o.setIfPresent("caption", caption);
    o.setIfPresent("example", example);
    o.setIfPresent("annotations", annotations);
    o.setIfPresent("highlights", highlights);
    o.setIfPresent("view", view);
    o.setIfPresent("agent", agent);
    return o;
}

Publication::AgentSheet Publication::AgentSheet::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.string("file"), r.number("width"), r.number("height"), r.array("steps", JSONReader::integerAt)};
}
JSONValue Publication::AgentSheet::json() const {
    JSONValue::Array numbers;
    numbers.reserve(steps.size());
    for (const auto step : steps)
        numbers.push_back(JSONValue::integer(step));
    return JSONObject{{"file", file}, {"width", width}, {"height", height}, {"steps", JSONValue(std::move(numbers))}};
}

Publication::Control Publication::Control::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    Control control;
    control.role = r.optionalString("role");
    control.label = r.optionalString("label");
    control.value = r.optionalString("value");
    control.identifier = r.optionalString("identifier");
    control.frame = r.record("frame", Rect::fromJSON);
    control.actionable = r.optionalBoolean("actionable");
    control.enabled = r.optionalBoolean("enabled");
    return control;
}
JSONValue Publication::Control::json() const {
    JSONObject o;
    o.setIfPresent("role", role);
    o.setIfPresent("label", label);
    o.setIfPresent("value", value);
    o.setIfPresent("identifier", identifier);
    o.set("frame", frame);
    o.setIfPresent("actionable", actionable);
    o.setIfPresent("enabled", enabled);
    return o;
}

Publication::PictureControls Publication::PictureControls::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader r(json, path);
    return {r.number("width"), r.number("height"), r.optionalNumber("pixelsPerPoint"),
            r.array("controls", Control::fromJSON)};
}
JSONValue Publication::PictureControls::json() const {
    JSONObject o;
    o.set("width", width);
    o.set("height", height);
    o.setIfPresent("pixelsPerPoint", pixelsPerPoint);
    o.set("controls", controls);
    return o;
}

} // namespace DodedaZid
