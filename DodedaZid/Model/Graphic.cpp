#include "DodedaZid/Model/Graphic.h"

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

Background Background::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Background background;
    background.type = reader.string("type");
    background.color = reader.optionalString("color");
    background.path = reader.optionalString("path");
    background.dim = reader.optionalNumber("dim");
    background.blur = reader.optionalNumber("blur");
    return background;
}

JSONValue Background::json() const {
    JSONObject object;
    object.set("type", type);
    object.setIfPresent("color", color);
    object.setIfPresent("path", path);
    object.setIfPresent("dim", dim);
    object.setIfPresent("blur", blur);
    return object;
}

Graphic Graphic::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Graphic graphic;
    graphic.fields = GraphicFields::fromReader(reader);
    graphic.durationSeconds = reader.number("durationSeconds");
    if (const JSONValue* background = reader.get("background"); background && !background->isNull())
        graphic.background = Background::fromJSON(*background, reader.pathOf("background"));
    return graphic;
}

JSONValue Graphic::json() const {
    JSONObject object;
    fields.write(object);
    object.set("durationSeconds", durationSeconds);
    object.setIfPresent("background", background);
    return object;
}

} // namespace DodedaZid
