#include "DodedaZid/Model/FramingCanvas.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/UTF16.h"

namespace DodedaZid {

namespace {

// 0-9, a-f, A-F and their full-width forms.
bool isHexDigit(char32_t scalar) {
    return (scalar >= U'0' && scalar <= U'9') || (scalar >= U'a' && scalar <= U'f') ||
           (scalar >= U'A' && scalar <= U'F') || (scalar >= U'\uFF10' && scalar <= U'\uFF19') ||
           (scalar >= U'\uFF21' && scalar <= U'\uFF26') || (scalar >= U'\uFF41' && scalar <= U'\uFF46');
}

} // namespace

bool isCanvasColor(std::string_view text) {
    // Every accepted character is one scalar, so counting scalars counts characters: a
    // combining mark makes a character that is no digit and fails either way.
    std::size_t at = 0;
    std::size_t count = 0;
    while (at < text.size()) {
        bool wellFormed = true;
        const char32_t scalar = PlatformKit::decodeUTF8(text, at, wellFormed);
        if (!wellFormed)
            return false;
        const bool fits = count == 0 ? scalar == U'#' : isHexDigit(scalar);
        if (!fits || ++count > 7)
            return false;
    }
    return count == 7;
}

CanvasBackground CanvasBackground::ofColor(std::string color) {
    CanvasBackground background;
    background.kind = Kind::color;
    background.color = std::move(color);
    return background;
}

CanvasBackground CanvasBackground::ofGradient(std::vector<std::string> colors, double angle) {
    CanvasBackground background;
    background.kind = Kind::gradient;
    background.colors = std::move(colors);
    background.angle = angle;
    return background;
}

CanvasBackground CanvasBackground::ofImage(std::string path) {
    CanvasBackground background;
    background.kind = Kind::image;
    background.image = std::move(path);
    return background;
}

CanvasBackground CanvasBackground::brand() {
    return CanvasBackground();
}

CanvasBackground CanvasBackground::blur() {
    CanvasBackground background;
    background.kind = Kind::blur;
    return background;
}

CanvasBackground CanvasBackground::fromJSON(const JSONValue& json, const std::string& path) {
    if (const std::string* word = json.stringValue()) {
        if (*word == "brand")
            return brand();
        if (*word == "blur")
            return blur();
        if (isCanvasColor(*word))
            return ofColor(*word);
        throw StudioError(path + ": a colour is #RRGGBB.");
    }
    const JSONObject* object = json.objectValue();
    if (!object)
        throw StudioError(path + R"(: "brand", "blur", a colour, a gradient or an image.)");

    if (const JSONValue* gradient = object->get("gradient")) {
        // A value that is not an array holds no colours, and fails on the count.
        std::vector<std::string> colors;
        if (const auto* elements = gradient->arrayValue()) {
            for (const auto& element : *elements) {
                const std::string* color = element.stringValue();
                if (!color || !isCanvasColor(*color))
                    throw StudioError(path + ".gradient: colours as #RRGGBB.");
                colors.push_back(*color);
            }
        }
        if (colors.size() < 2 || colors.size() > 6)
            throw StudioError(path + ".gradient: 2 to 6 colours.");
        const JSONValue* angle = object->get("angle");
        return ofGradient(std::move(colors), angle ? angle->numberValue().value_or(135) : 135);
    }
    if (const JSONValue* image = object->get("image"))
        if (const std::string* imagePath = image->stringValue(); imagePath && !imagePath->empty())
            return ofImage(*imagePath);
    throw StudioError(path +
                      R"(: "brand", "blur", a colour, {"gradient": [colours], "angle": degrees} or {"image": path}.)");
}

JSONValue CanvasBackground::json() const {
    switch (kind) {
    case Kind::color: return color;
    case Kind::gradient: {
        JSONValue::Array list(colors.begin(), colors.end());
        return JSONObject{{"gradient", std::move(list)}, {"angle", angle}};
    }
    case Kind::image: return JSONObject{{"image", image}};
    case Kind::brand: return "brand";
    case Kind::blur: return "blur";
    }
    return "brand";
}

bool CanvasBackground::operator==(const CanvasBackground& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::color: return color == other.color;
    case Kind::gradient: return colors == other.colors && angle == other.angle;
    case Kind::image: return image == other.image;
    case Kind::brand:
    case Kind::blur: return true;
    }
    return true;
}

CanvasSettings CanvasSettings::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    CanvasSettings settings;
    if (const JSONValue* background = reader.get("background"))
        settings.background = CanvasBackground::fromJSON(*background, reader.pathOf("background"));
    settings.padding = reader.optionalNumber("padding");
    settings.shadow = reader.optionalBoolean("shadow");
    settings.fill = reader.optionalBoolean("fill");
    if (settings.padding && !(*settings.padding >= 0 && *settings.padding <= 0.25))
        throw StudioError(path + ".padding: 0 to 0.25 of the video's height.");
    return settings;
}

JSONValue CanvasSettings::json() const {
    JSONObject object;
    object.setIfPresent("background", background);
    object.setIfPresent("padding", padding);
    object.setIfPresent("shadow", shadow);
    object.setIfPresent("fill", fill);
    return object;
}

FramingCanvas FramingCanvas::ofCustom(CanvasSettings settings) {
    FramingCanvas canvas;
    canvas.kind = Kind::custom;
    canvas.settings = std::move(settings);
    return canvas;
}

FramingCanvas FramingCanvas::brand() {
    return FramingCanvas();
}

FramingCanvas FramingCanvas::fromJSON(const JSONValue& json, const std::string& path) {
    if (const std::string* word = json.stringValue(); word && *word == "brand")
        return brand();
    if (json.isObject())
        return ofCustom(CanvasSettings::fromJSON(json, path));
    throw StudioError(path + R"(: "brand" or an object with background, padding, shadow and fill.)");
}

JSONValue FramingCanvas::json() const {
    if (kind == Kind::brand)
        return "brand";
    return settings.json();
}

bool FramingCanvas::operator==(const FramingCanvas& other) const {
    if (kind != other.kind)
        return false;
    return kind == Kind::brand || settings == other.settings;
}

} // namespace DodedaZid
