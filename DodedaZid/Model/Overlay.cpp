#include "DodedaZid/Model/Overlay.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

OverlayStart OverlayStart::ofScene(double seconds) {
    OverlayStart start;
    start.seconds = seconds;
    return start;
}

OverlayStart OverlayStart::ofNarration(std::string narrationId, double offsetSeconds, std::optional<std::string> word,
                                       std::optional<std::int64_t> occurrence) {
    OverlayStart start;
    start.kind = Kind::narration;
    start.narrationId = std::move(narrationId);
    start.offsetSeconds = offsetSeconds;
    start.word = std::move(word);
    start.occurrence = occurrence;
    return start;
}

OverlayStart OverlayStart::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    const std::string type = reader.string("type");
    if (type == "scene")
        return ofScene(reader.number("seconds"));
    if (type == "narration") {
        std::string narrationId = reader.string("narrationId");
        const double offsetSeconds = reader.number("offsetSeconds");
        std::optional<std::string> word = reader.optionalString("word");
        const auto occurrence = reader.optionalInteger("occurrence");
        return ofNarration(std::move(narrationId), offsetSeconds, std::move(word), occurrence);
    }
    throw StudioError(path + ": does not match an allowed value.");
}

JSONValue OverlayStart::json() const {
    JSONObject object;
    if (kind == Kind::scene) {
        object.set("type", "scene");
        object.set("seconds", seconds);
        return object;
    }
    object.set("type", "narration");
    object.set("narrationId", narrationId);
    object.set("offsetSeconds", offsetSeconds);
    object.setIfPresent("word", word);
    if (occurrence)
        object.set("occurrence", JSONValue::integer(*occurrence));
    return object;
}

bool OverlayStart::operator==(const OverlayStart& other) const {
    if (kind != other.kind)
        return false;
    if (kind == Kind::scene)
        return seconds == other.seconds;
    return narrationId == other.narrationId && offsetSeconds == other.offsetSeconds && word == other.word &&
           occurrence == other.occurrence;
}

Overlay Overlay::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Overlay overlay;
    overlay.id = reader.string("id");
    overlay.fields = GraphicFields::fromReader(reader);
    const JSONValue* start = reader.get("start");
    if (!start)
        throw StudioError(reader.pathOf("start") + ": must be an object.");
    overlay.start = OverlayStart::fromJSON(*start, reader.pathOf("start"));
    overlay.durationSeconds = reader.number("durationSeconds");
    return overlay;
}

JSONValue Overlay::json() const {
    JSONObject object;
    object.set("id", id);
    fields.write(object);
    object.set("start", start);
    object.set("durationSeconds", durationSeconds);
    return object;
}

} // namespace DodedaZid
