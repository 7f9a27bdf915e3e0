#include "DodedaZid/Model/GraphicFields.h"

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

ListItem ListItem::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ListItem item;
    item.text = reader.string("text");
    item.at = reader.optionalNumber("at");
    return item;
}

JSONValue ListItem::json() const {
    JSONObject object;
    object.set("text", text);
    object.setIfPresent("at", at);
    return object;
}

LogoItem LogoItem::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    LogoItem item;
    item.name = reader.string("name");
    item.path = reader.string("path");
    item.color = reader.optionalString("color");
    item.at = reader.optionalNumber("at");
    item.outAt = reader.optionalNumber("outAt");
    return item;
}

JSONValue LogoItem::json() const {
    JSONObject object;
    object.set("name", name);
    object.set("path", path);
    object.setIfPresent("color", color);
    object.setIfPresent("at", at);
    object.setIfPresent("outAt", outAt);
    return object;
}

LogoRow LogoRow::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    LogoRow row;
    row.items = reader.array("items", &LogoItem::fromJSON);
    row.at = reader.optionalNumber("at");
    row.outAt = reader.optionalNumber("outAt");
    row.y = reader.optionalNumber("y");
    return row;
}

JSONValue LogoRow::json() const {
    JSONObject object;
    object.set("items", items);
    object.setIfPresent("at", at);
    object.setIfPresent("outAt", outAt);
    object.setIfPresent("y", y);
    return object;
}

GraphicFields GraphicFields::fromReader(const JSONReader& reader) {
    GraphicFields fields;
    fields.templateName = reader.string("template");
    // A package's fields are taken only as an object; anything else is left out silently.
    if (const JSONValue* own = reader.get("fields"))
        if (const JSONObject* object = own->objectValue())
            fields.fields = *object;
    fields.heading = reader.optionalString("heading");
    // A list that is present must be a list: null is refused, unlike the single values.
    if (reader.get("lines"))
        fields.lines = reader.strings("lines");
    fields.kicker = reader.optionalString("kicker");
    fields.note = reader.optionalString("note");
    fields.url = reader.optionalString("url");
    if (reader.get("items"))
        fields.items = reader.array("items", &ListItem::fromJSON);
    if (reader.get("rows"))
        fields.rows = reader.array("rows", &LogoRow::fromJSON);
    fields.title = reader.optionalString("title");
    if (reader.get("chips"))
        fields.chips = reader.array("chips", &ListItem::fromJSON);
    fields.pace = reader.optionalNumber("pace");
    fields.size = reader.optionalNumber("size");
    fields.exit = reader.optionalBoolean("exit");
    fields.logo = reader.optionalString("logo");
    fields.position = reader.optionalString("position");
    fields.scrim = reader.optionalBoolean("scrim");
    fields.headingAt = reader.optionalNumber("headingAt");
    fields.headingOutAt = reader.optionalNumber("headingOutAt");
    fields.titleAt = reader.optionalNumber("titleAt");
    return fields;
}

namespace {

// Visits every field after "template" and "fields" in the written key order.
template <class Visit>
void eachSharedField(const GraphicFields& f, Visit&& visit) {
    visit("heading", f.heading);
    visit("lines", f.lines);
    visit("kicker", f.kicker);
    visit("note", f.note);
    visit("url", f.url);
    visit("items", f.items);
    visit("rows", f.rows);
    visit("title", f.title);
    visit("chips", f.chips);
    visit("pace", f.pace);
    visit("size", f.size);
    visit("exit", f.exit);
    visit("logo", f.logo);
    visit("position", f.position);
    visit("scrim", f.scrim);
    visit("headingAt", f.headingAt);
    visit("headingOutAt", f.headingOutAt);
    visit("titleAt", f.titleAt);
}

// What drawing leaves out: an empty text, an empty list or null.
bool isBlank(const JSONValue& value) {
    if (value.isNull())
        return true;
    if (const std::string* text = value.stringValue())
        return text->empty();
    if (const auto* list = value.arrayValue())
        return list->empty();
    return false;
}

} // namespace

void GraphicFields::write(JSONObject& object) const {
    object.set("template", templateName);
    if (fields)
        object.set("fields", JSONValue(*fields));
    eachSharedField(*this, [&object](const char* key, const auto& value) { object.setIfPresent(key, value); });
}

JSONObject GraphicFields::content() const {
    JSONObject object;
    if (!templateName.empty())
        object.set("template", templateName);
    if (fields && !fields->isEmpty())
        object.set("fields", JSONValue(*fields));
    eachSharedField(*this, [this, &object](const char* key, const auto& value) {
        // Drawing always gets a pace: 1 is the thumbnail template's timing.
        if (std::string_view(key) == "pace") {
            object.set(key, JSONValue(pace.value_or(1)));
            return;
        }
        if (!value)
            return;
        JSONValue written = makeJSON(*value);
        if (!isBlank(written))
            object.set(key, std::move(written));
    });
    return object;
}

namespace GraphicTemplates {

const std::map<std::string, double, std::less<>>& seconds() {
    static const std::map<std::string, double, std::less<>> table = {
        {"panel", 3.6}, {"title", 4.5}, {"end", 5}, {"lower-third", 3.5}, {"list", 6}, {"logos", 8}, {"thumbnail", 4},
    };
    return table;
}

} // namespace GraphicTemplates

} // namespace DodedaZid
