#include "DodedaZid/Model/FramingPicture.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

#include <functional>

namespace DodedaZid {

using PictureBackground = FramingPicture::Background;
using ZoomOff = FramingPicture::ZoomOff;
using Pointer = FramingPicture::Pointer;

PictureBackground PictureBackground::ofImage(std::string path) {
    PictureBackground background;
    background.kind = Kind::image;
    background.image = std::move(path);
    return background;
}

PictureBackground PictureBackground::brand() {
    return PictureBackground();
}

PictureBackground PictureBackground::blur() {
    PictureBackground background;
    background.kind = Kind::blur;
    return background;
}

PictureBackground PictureBackground::none() {
    PictureBackground background;
    background.kind = Kind::none;
    return background;
}

PictureBackground PictureBackground::fromJSON(const JSONValue& json, const std::string& path) {
    if (const std::string* word = json.stringValue()) {
        if (*word == "brand")
            return brand();
        if (*word == "blur")
            return blur();
        if (*word == "none")
            return none();
    } else if (const JSONObject* object = json.objectValue()) {
        if (const JSONValue* image = object->get("image"))
            if (const std::string* imagePath = image->stringValue(); imagePath && !imagePath->empty())
                return ofImage(*imagePath);
        throw StudioError(path + R"(: {"image": project path}.)");
    }
    throw StudioError(path + R"(: "brand", "blur", "none" or {"image": project path}.)");
}

JSONValue PictureBackground::json() const {
    switch (kind) {
    case Kind::image: return JSONObject{{"image", image}};
    case Kind::brand: return "brand";
    case Kind::blur: return "blur";
    case Kind::none: return "none";
    }
    return "brand";
}

bool PictureBackground::operator==(const PictureBackground& other) const {
    return kind == other.kind && (kind != Kind::image || image == other.image);
}

ZoomOff ZoomOff::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ZoomOff zoomOff;
    zoomOff.scene = reader.string("scene");
    zoomOff.event = reader.string("event");
    zoomOff.take = reader.optionalString("take");
    return zoomOff;
}

JSONValue ZoomOff::json() const {
    JSONObject object;
    object.set("scene", scene);
    object.set("event", event);
    object.setIfPresent("take", take);
    return object;
}

Pointer Pointer::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Pointer pointer;
    if (const auto word = reader.optionalString("style")) {
        pointer.style = parsePointerStyle(*word);
        if (!pointer.style) {
            std::string names;
            for (PointerStyle style : allPointerStyles) {
                if (!names.empty())
                    names += ", ";
                names += '"';
                names += toString(style);
                names += '"';
            }
            throw StudioError(path + ".style: " + names + ".");
        }
    }
    pointer.size = reader.optionalNumber("size");
    pointer.motion = reader.optionalBoolean("motion");
    pointer.textCursor = reader.optionalBoolean("textCursor");
    pointer.hideWhenIdle = reader.optionalBoolean("hideWhenIdle");
    if (pointer.size && !sizeRange.contains(*pointer.size))
        throw StudioError(path + ".size: 0.5 to 3 times the recorded cursor.");
    return pointer;
}

JSONValue Pointer::json() const {
    JSONObject object;
    if (style)
        object.set("style", toString(*style));
    object.setIfPresent("size", size);
    object.setIfPresent("motion", motion);
    object.setIfPresent("textCursor", textCursor);
    object.setIfPresent("hideWhenIdle", hideWhenIdle);
    return object;
}

FramingPicture FramingPicture::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    FramingPicture picture;
    picture.zoom = reader.optionalBoolean("zoom").value_or(true);
    if (const JSONValue* background = reader.get("background"))
        picture.background = PictureBackground::fromJSON(*background, reader.pathOf("background"));
    picture.amount = reader.optionalNumber("amount");
    if (reader.get("zoomsOff"))
        picture.zoomsOff = reader.array("zoomsOff", &ZoomOff::fromJSON);
    if (picture.amount && !amountRange.contains(*picture.amount))
        throw StudioError(path + ".amount: 0.02 to 0.2 of the video's height.");
    if (picture.zoomsOff.size() > maximumZoomsOff)
        throw StudioError(path + ".zoomsOff: at most 2000 zooms.");
    if (const auto word = reader.optionalString("style")) {
        picture.style = parseFramingStyle(*word);
        if (!picture.style)
            throw StudioError(path + R"(.style: "calm", "lively" or "promo".)");
    }
    picture.corners = reader.optionalNumber("corners");
    if (picture.corners && !cornersRange.contains(*picture.corners))
        throw StudioError(path + ".corners: 0 to 40 points.");
    if (const JSONValue* pointer = reader.get("pointer")) {
        // A pointer that sets nothing is no pointer.
        Pointer read = Pointer::fromJSON(*pointer, reader.pathOf("pointer"));
        if (!read.isEmpty())
            picture.pointer = std::move(read);
    }
    return picture;
}

namespace {

JSONValue writePicture(const FramingPicture& picture, const std::vector<ZoomOff>& zoomsOff) {
    JSONObject object;
    object.set("zoom", picture.zoom);
    object.set("background", picture.background);
    object.setIfPresent("amount", picture.amount);
    if (!zoomsOff.empty())
        object.set("zoomsOff", zoomsOff);
    if (picture.style)
        object.set("style", toString(*picture.style));
    object.setIfPresent("corners", picture.corners);
    if (picture.pointer && !picture.pointer->isEmpty())
        object.set("pointer", *picture.pointer);
    return object;
}

} // namespace

JSONValue FramingPicture::json() const {
    return writePicture(*this, zoomsOff);
}

std::vector<ZoomOff> FramingPicture::zoomsOffForScene(std::string_view scene) const {
    std::vector<ZoomOff> result;
    for (const auto& zoomOff : zoomsOff)
        if (zoomOff.scene == scene)
            result.push_back(zoomOff);
    return result;
}

JSONValue FramingPicture::key(std::string_view scene) const {
    return writePicture(*this, zoomsOffForScene(scene));
}

Framing FramingPicture::applied(const Framing& framing) const {
    Framing result = framing;

    CanvasSettings settings = framing.canvas.isBrand() ? CanvasSettings() : framing.canvas.settings;
    switch (background.kind) {
    case PictureBackground::Kind::brand: break;
    case PictureBackground::Kind::blur: settings.background = CanvasBackground::blur(); break;
    case PictureBackground::Kind::image: settings.background = CanvasBackground::ofImage(background.image); break;
    case PictureBackground::Kind::none: settings.fill = true; break;
    }
    // A recording that fills the video has no margin to set.
    if (background.kind != PictureBackground::Kind::none && amount)
        settings.padding = amount;
    settings.corners = corners;
    const bool setsNothing =
        !settings.background && !settings.padding && !settings.corners && !settings.shadow && !settings.fill;
    if (!setsNothing)
        result.canvas = FramingCanvas::ofCustom(std::move(settings));

    if (pointer && !pointer->isEmpty()) {
        FramingCursor cursor = framing.cursor.value_or(FramingCursor());
        if (pointer->size)
            cursor.size = pointer->size;
        if (pointer->hideWhenIdle)
            cursor.hideWhenIdle = pointer->hideWhenIdle;
        cursor.style = pointer->style;
        cursor.motion = pointer->motion;
        cursor.textCursor = pointer->textCursor;
        result.cursor = cursor;
    }

    if (!zoom)
        result.shots.clear();
    return result;
}

} // namespace DodedaZid

std::size_t std::hash<DodedaZid::FramingPicture::ZoomOff>::operator()(
    const DodedaZid::FramingPicture::ZoomOff& zoomOff) const noexcept {
    std::size_t seed = std::hash<std::string>{}(zoomOff.scene);
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(std::hash<std::string>{}(zoomOff.event));
    mix(zoomOff.take ? std::hash<std::string>{}(*zoomOff.take) : 0x51ed27);
    return seed;
}
