// The built-in schemas of the documentation documents. Every object in them is closed (a
// key not listed is refused) except the free objects appState and checks; limits are
// inclusive, and "text n" is a string of at most n characters.
#include "DodedaZid/Documents/DocumentationSchemas.h"

#include "DodedaZid/Documents/DocumentationDocuments.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace DodedaZid::DocumentationSchemas {

namespace {

using Members = std::initializer_list<std::pair<std::string, JSONValue>>;

JSONValue text(std::int64_t maxLength) { return JSONObject{{"type", "string"}, {"maxLength", maxLength}}; }

JSONValue number(double minimum, double maximum) {
    return JSONObject{{"type", "number"}, {"minimum", minimum}, {"maximum", maximum}};
}

JSONValue atLeast(double minimum) { return JSONObject{{"type", "number"}, {"minimum", minimum}}; }

JSONValue anyNumber() { return JSONObject{{"type", "number"}}; }

JSONValue integerFrom(std::int64_t minimum) { return JSONObject{{"type", "integer"}, {"minimum", minimum}}; }

JSONValue integer(std::int64_t minimum, std::int64_t maximum) {
    return JSONObject{{"type", "integer"}, {"minimum", minimum}, {"maximum", maximum}};
}

JSONValue boolean() { return JSONObject{{"type", "boolean"}}; }

JSONValue freeObject() { return JSONObject{{"type", "object"}}; }

JSONValue constant(JSONValue value) { return JSONObject{{"const", std::move(value)}}; }

JSONValue words(std::span<const std::string_view> list) {
    JSONValue::Array elements;
    for (const std::string_view word : list)
        elements.emplace_back(word);
    return JSONObject{{"enum", JSONValue(std::move(elements))}};
}

JSONValue words(std::initializer_list<std::string_view> list) { return words(std::span(list.begin(), list.size())); }

JSONValue nullOr(JSONValue schema) { return JSONObject{{"anyOf", JSONValue::array({JSONObject{{"type", "null"}}, std::move(schema)})}}; }

JSONValue list(std::int64_t maxItems, JSONValue items) {
    return JSONObject{{"type", "array"}, {"maxItems", maxItems}, {"items", std::move(items)}};
}

// A closed object: only the listed members, the required ones present.
JSONValue closed(Members properties, std::initializer_list<std::string_view> required = {}) {
    JSONObject schema{{"type", "object"}, {"properties", JSONObject(properties)}};
    if (required.size() > 0) {
        JSONValue::Array names;
        for (const std::string_view name : required)
            names.emplace_back(name);
        schema.set("required", JSONValue(std::move(names)));
    }
    schema.set("additionalProperties", false);
    return schema;
}

JSONValue id() {
    return JSONObject{{"type", "string"}, {"maxLength", 80}, {"pattern", "^[A-Za-z][A-Za-z0-9_-]{0,79}$"}};
}

JSONValue digest() { return JSONObject{{"type", "string"}, {"maxLength", 64}, {"pattern", "^[a-f0-9]{64}$"}}; }

JSONValue colour() { return JSONObject{{"type", "string"}, {"maxLength", 7}, {"pattern", "^#[0-9a-fA-F]{6}$"}}; }

JSONValue projectPath() { return JSONObject{{"type", "string"}, {"maxLength", 1000}, {"format", "project-path"}}; }

JSONValue idList() {
    return JSONObject{{"type", "array"}, {"maxItems", 500}, {"uniqueItems", true}, {"items", id()}};
}

JSONValue rectangle() {
    return closed({{"x", number(0, 100000)}, {"y", number(0, 100000)}, {"width", number(1, 100000)}, {"height", number(1, 100000)}},
                  {"x", "y", "width", "height"});
}

JSONValue platform() { return words({"desktop", "online", "imported"}); }

JSONValue appState() { return freeObject(); }

// ---- Index ----

JSONValue brand() {
    return closed({{"id", id()},
                   {"version", integerFrom(1)},
                   {"font", constant("Documentation Open Sans")},
                   {"color", colour()},
                   {"textColor", colour()},
                   {"fontSize", number(10, 96)},
                   {"strokeWidth", number(1, 20)},
                   {"badgeSize", number(16, 100)},
                   {"arrowSize", number(4, 40)},
                   {"padding", number(0, 40)},
                   {"labelColor", colour()},
                   {"labelBorderColor", colour()}},
                  {"id", "version", "font", "color", "textColor", "fontSize", "strokeWidth", "badgeSize", "arrowSize", "padding"});
}

JSONValue site() {
    // minLength stands in the schema for the reader; the validator does not enforce it.
    return closed({{"columnWidth", number(100, 4000)},
                   {"pixelRatio", number(0.5, 8)},
                   {"uiTextPoints", number(6, 30)},
                   {"labelFontSize", number(10, 48)},
                   {"brand", JSONObject{{"type", "string"}, {"minLength", 1}, {"maxLength", 120}}}});
}

JSONValue index() {
    return closed({{"version", constant(1)}, {"imageIds", idList()}, {"articleIds", idList()}, {"brand", brand()}, {"site", nullOr(site())}},
                  {"version", "imageIds", "articleIds"});
}

// ---- Article ----

JSONValue article() {
    const JSONValue exports = closed({{"key", digest()}, {"path", projectPath()}, {"createdAt", text(100)}, {"sha256", digest()}},
                                     {"key", "path", "createdAt"});
    return closed({{"version", constant(1)},
                   {"id", id()},
                   {"revision", integerFrom(1)},
                   {"title", text(300)},
                   {"featureIds", idList()},
                   {"markdown", text(500000)},
                   {"relatedTutorials", list(100, closed({{"title", text(300)}, {"url", text(2000)}}, {"title", "url"}))},
                   {"exports", nullOr(exports)}},
                  {"version", "id", "revision", "title", "featureIds", "markdown", "relatedTutorials", "exports"});
}

// ---- Image ----

JSONValue capturePlan() {
    return closed({{"requiredState", text(8000)},
                   {"setup", text(16000)},
                   {"expectedResult", text(8000)},
                   {"fixture", text(4000)},
                   {"targetHints", text(8000)},
                   {"appVersion", nullOr(text(100))},
                   {"appState", appState()}},
                  {"requiredState", "setup", "expectedResult", "fixture", "targetHints", "appVersion"});
}

JSONValue captureTarget() {
    return closed({{"kind", words({"window", "tab", "video", "import"})},
                   {"identity", text(1000)},
                   {"application", text(300)},
                   {"urlOrigin", text(1000)},
                   {"logicalWidth", number(1, 100000)},
                   {"logicalHeight", number(1, 100000)}},
                  {"kind", "identity", "application", "urlOrigin", "logicalWidth", "logicalHeight"});
}

JSONValue provenance() {
    return closed({{"project", text(4000)},
                   {"sceneId", text(80)},
                   {"takeId", text(80)},
                   {"sourceSeconds", nullOr(number(0, 100000))},
                   {"cursorIncluded", boolean()},
                   {"step", integer(1, 10000)},
                   {"picture", words({"before", "moment", "end"})}},
                  {"project", "sceneId", "takeId", "sourceSeconds", "cursorIncluded"});
}

JSONValue source() {
    // Exactly four numbers per control; minItems stands in the schema for the reader, the
    // validator enforces only the upper bound.
    const JSONValue control = JSONObject{{"type", "array"}, {"minItems", 4}, {"maxItems", 4}, {"items", anyNumber()}};
    const JSONValue recognisedText = closed(
        {{"x", anyNumber()}, {"y", anyNumber()}, {"width", atLeast(0)}, {"height", atLeast(0)}, {"text", text(500)}},
        {"x", "y", "width", "height"});
    return closed({{"id", id()},
                   {"path", projectPath()},
                   {"sha256", digest()},
                   {"width", number(1, 32768)},
                   {"height", number(1, 32768)},
                   {"scale", number(0.1, 8)},
                   {"capturedAt", text(100)},
                   {"appVersion", nullOr(text(100))},
                   {"platform", platform()},
                   {"target", captureTarget()},
                   {"contextKey", digest()},
                   {"provenance", provenance()},
                   {"controls", list(2000, control)},
                   {"origin", nullOr(closed({{"x", anyNumber()}, {"y", anyNumber()}}, {"x", "y"}))},
                   {"controlLabels", list(2000, text(300))},
                   {"controlRoles", list(2000, text(100))},
                   {"text", list(4000, recognisedText)},
                   {"appState", appState()},
                   {"windowFrame", nullOr(closed({{"x", anyNumber()}, {"y", anyNumber()}, {"width", atLeast(1)}, {"height", atLeast(1)}},
                                                 {"x", "y", "width", "height"}))},
                   {"css", nullOr(closed({{"x", anyNumber()}, {"y", anyNumber()}, {"scale", number(0.1, 8)}}, {"x", "y", "scale"}))}},
                  {"id", "path", "sha256", "width", "height", "scale", "capturedAt", "appVersion", "platform", "target",
                   "contextKey", "provenance"});
}

JSONValue annotation() {
    return closed({{"id", id()},
                   {"type", words({"arrow", "callout", "box", "highlight", "label", "badge", "redaction", "magnifier", "drag"})},
                   {"x", number(0, 100000)},
                   {"y", number(0, 100000)},
                   {"width", number(1, 100000)},
                   {"height", number(1, 100000)},
                   {"endX", number(0, 100000)},
                   {"endY", number(0, 100000)},
                   {"text", text(500)},
                   {"target", text(1000)},
                   {"color", nullOr(colour())},
                   {"fontSize", nullOr(number(10, 96))},
                   {"targetBounds", nullOr(rectangle())},
                   {"autoSize", boolean()},
                   {"leader", boolean()},
                   {"fromBounds", nullOr(rectangle())},
                   {"dim", boolean()}},
                  {"id", "type", "x", "y", "width", "height", "endX", "endY", "text", "target", "color", "fontSize"});
}

JSONValue review() {
    return closed({{"key", digest()}, {"at", text(100)}, {"evidence", text(8000)}, {"checks", freeObject()}}, {"key", "at", "evidence"});
}

JSONValue exportFile() {
    return closed({{"path", projectPath()},
                   {"width", number(1, 100000)},
                   {"height", number(1, 100000)},
                   {"bytes", number(1, 1000000000)},
                   {"sha256", digest()}},
                  {"path", "width", "height", "bytes", "sha256"});
}

JSONValue imageExport() {
    return closed({{"key", digest()},
                   {"master", exportFile()},
                   {"article", nullOr(exportFile())},
                   {"displayWidth", number(1, 100000)},
                   {"createdAt", text(100)},
                   {"madeWithMark", boolean()}},
                  {"key", "master", "article", "displayWidth", "createdAt"});
}

JSONValue reader() {
    const JSONValue trigger = closed({{"control", text(300)},
                                      {"location", text(300)},
                                      {"shownIn", words(DocumentationDocuments::triggerPlaces)},
                                      {"image", id()}},
                                     {"control", "shownIn"});
    return closed({{"action", words(DocumentationDocuments::readerActions)},
                   {"control", text(300)},
                   {"shows", words(DocumentationDocuments::readerShows)},
                   {"trigger", nullOr(trigger)},
                   {"text", text(4000)}},
                  {"action", "shows"});
}

JSONValue display() {
    return closed({{"columnWidth", number(100, 4000)}, {"pixelRatio", number(0.5, 8)}, {"labelFontSize", number(10, 48)}});
}

JSONValue image() {
    return closed({{"version", constant(1)},
                   {"id", id()},
                   {"revision", integerFrom(1)},
                   {"title", text(300)},
                   {"purpose", text(8000)},
                   {"featureIds", idList()},
                   {"platform", platform()},
                   {"caption", text(4000)},
                   {"alt", text(4000)},
                   {"capturePlan", capturePlan()},
                   {"sources", list(100, source())},
                   {"sourceId", nullOr(id())},
                   {"crop", nullOr(rectangle())},
                   {"annotations", list(200, annotation())},
                   {"exportWidth", JSONObject{{"enum", JSONValue::array({600, 800, 1000})}}},
                   {"review", nullOr(review())},
                   {"exports", nullOr(imageExport())},
                   {"reader", nullOr(reader())},
                   {"display", nullOr(display())}},
                  {"version", "id", "revision", "title", "purpose", "featureIds", "platform", "caption", "alt", "capturePlan",
                   "sources", "sourceId", "crop", "annotations", "exportWidth", "review", "exports"});
}

} // namespace

JSONValue make(DocumentationDocuments::Kind kind) {
    switch (kind) {
    case DocumentationDocuments::Kind::index:
        return index();
    case DocumentationDocuments::Kind::image:
        return image();
    case DocumentationDocuments::Kind::article:
        return article();
    }
    return JSONValue();
}

} // namespace DodedaZid::DocumentationSchemas
