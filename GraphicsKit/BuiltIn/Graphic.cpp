#include "GraphicsKit/BuiltIn/Graphic.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"
#include "GraphicsKit/Canvas/GraphicsJSON.h"

namespace GraphicsKit {

using DodedaZid::JSONObject;
using DodedaZid::JSONReader;
using DodedaZid::JSONValue;

namespace {

double numberAt(const JSONValue& value, const std::string& path) {
    if (!value.numberValue())
        throw DodedaZid::StudioError(path + ": must be a number.");
    return *value.numberValue();
}

Graphic::TimedText timedText(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    return {reader.optionalString("text"), reader.optionalNumber("at")};
}

Graphic::LogoItem logoItem(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    return {reader.optionalString("name"), reader.optionalString("path"), reader.optionalString("color"),
            reader.optionalNumber("at"), reader.optionalNumber("outAt")};
}

Graphic::LogoRow logoRow(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    return {reader.optionalArray("items", logoItem), reader.optionalNumber("at"), reader.optionalNumber("outAt"),
            reader.optionalNumber("y")};
}

JSONValue timedTextJSON(const Graphic::TimedText& text) {
    JSONObject object;
    object.setIfPresent("text", text.text);
    object.setIfPresent("at", text.at);
    return object;
}

JSONValue logoItemJSON(const Graphic::LogoItem& item) {
    JSONObject object;
    object.setIfPresent("name", item.name);
    object.setIfPresent("path", item.path);
    object.setIfPresent("color", item.color);
    object.setIfPresent("at", item.at);
    object.setIfPresent("outAt", item.outAt);
    return object;
}

template <class T, class Write>
void setList(JSONObject& object, const std::string& key, const std::optional<std::vector<T>>& list, Write&& write) {
    if (!list)
        return;
    JSONValue::Array elements;
    for (const auto& element : *list)
        elements.push_back(write(element));
    object.set(key, JSONValue(std::move(elements)));
}

JSONValue logoRowJSON(const Graphic::LogoRow& row) {
    JSONObject object;
    setList(object, "items", row.items, logoItemJSON);
    object.setIfPresent("at", row.at);
    object.setIfPresent("outAt", row.outAt);
    object.setIfPresent("y", row.y);
    return object;
}

std::optional<std::string> unlessEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? text : std::nullopt;
}

template <class T> std::optional<std::vector<T>> unlessEmpty(const std::optional<std::vector<T>>& list) {
    return list && !list->empty() ? list : std::nullopt;
}

} // namespace

const Graphic::Background& Graphic::brandBackground() {
    static const Background brand("brand");
    return brand;
}

Graphic Graphic::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Graphic graphic(reader.string("template"));
    graphic.heading = reader.optionalString("heading");
    graphic.lines = reader.optionalStrings("lines");
    graphic.kicker = reader.optionalString("kicker");
    graphic.note = reader.optionalString("note");
    graphic.url = reader.optionalString("url");
    graphic.items = reader.optionalArray("items", timedText);
    graphic.rows = reader.optionalArray("rows", logoRow);
    graphic.title = reader.optionalString("title");
    graphic.chips = reader.optionalArray("chips", timedText);
    graphic.pace = reader.optionalNumber("pace");
    graphic.size = reader.optionalNumber("size");
    graphic.exit = reader.optionalBoolean("exit");
    graphic.logo = reader.optionalString("logo");
    graphic.position = reader.optionalString("position");
    graphic.scrim = reader.optionalBoolean("scrim");
    graphic.headingAt = reader.optionalNumber("headingAt");
    graphic.headingOutAt = reader.optionalNumber("headingOutAt");
    graphic.titleAt = reader.optionalNumber("titleAt");
    graphic.durationSeconds = reader.optionalNumber("durationSeconds");
    graphic.background = reader.optionalRecord("background", Background::fromJSON);
    graphic.fields = reader.optionalMembers("fields", [](const JSONValue& value, const std::string&) { return value; });
    return graphic;
}

JSONValue Graphic::json() const {
    JSONObject object;
    object.set("template", template_);
    object.setIfPresent("heading", heading);
    setList(object, "lines", lines, [](const std::string& line) { return JSONValue(line); });
    object.setIfPresent("kicker", kicker);
    object.setIfPresent("note", note);
    object.setIfPresent("url", url);
    setList(object, "items", items, timedTextJSON);
    setList(object, "rows", rows, logoRowJSON);
    object.setIfPresent("title", title);
    setList(object, "chips", chips, timedTextJSON);
    object.setIfPresent("pace", pace);
    object.setIfPresent("size", size);
    object.setIfPresent("exit", exit);
    object.setIfPresent("logo", logo);
    object.setIfPresent("position", position);
    object.setIfPresent("scrim", scrim);
    object.setIfPresent("headingAt", headingAt);
    object.setIfPresent("headingOutAt", headingOutAt);
    object.setIfPresent("titleAt", titleAt);
    object.setIfPresent("durationSeconds", durationSeconds);
    if (background)
        object.set("background", background->json());
    if (fields) {
        JSONObject members;
        for (const auto& [key, value] : *fields)
            members.set(key, value);
        object.set("fields", JSONValue(std::move(members)));
    }
    return object;
}

Graphic Graphic::pictureContent() const {
    Graphic content(template_);
    content.heading = unlessEmpty(heading);
    content.lines = unlessEmpty(lines);
    content.kicker = unlessEmpty(kicker);
    content.note = unlessEmpty(note);
    content.url = unlessEmpty(url);
    content.items = unlessEmpty(items);
    content.rows = unlessEmpty(rows);
    content.title = unlessEmpty(title);
    content.chips = unlessEmpty(chips);
    content.pace = pace.value_or(1);
    content.size = size;
    content.exit = exit;
    content.logo = unlessEmpty(logo);
    content.position = unlessEmpty(position);
    content.scrim = scrim;
    content.headingAt = headingAt;
    content.headingOutAt = headingOutAt;
    content.titleAt = titleAt;
    return content;
}

// Equal JSON forms under the graphics side's equality: text as text, numbers numerically,
// free fields as a mapping.
bool Graphic::operator==(const Graphic& other) const { return GraphicsJSON::equal(json(), other.json()); }
std::size_t Graphic::hash() const { return GraphicsJSON::hash(json()); }

TransitionSpec TransitionSpec::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    TransitionSpec spec(reader.string("type"));
    spec.durationSeconds = reader.optionalNumber("durationSeconds");
    spec.color = reader.optionalString("color");
    spec.direction = reader.optionalString("direction");
    spec.origin = reader.optionalArray("origin", numberAt);
    spec.area = reader.optionalArray("area", numberAt);
    return spec;
}

JSONValue TransitionSpec::json() const {
    JSONObject object;
    object.set("type", type);
    object.setIfPresent("durationSeconds", durationSeconds);
    object.setIfPresent("color", color);
    object.setIfPresent("direction", direction);
    const auto number = [](double value) { return JSONValue(value); };
    setList(object, "origin", origin, number);
    setList(object, "area", area, number);
    return object;
}

bool TransitionSpec::operator==(const TransitionSpec& other) const {
    return GraphicsJSON::equal(json(), other.json());
}
std::size_t TransitionSpec::hash() const { return GraphicsJSON::hash(json()); }

} // namespace GraphicsKit
