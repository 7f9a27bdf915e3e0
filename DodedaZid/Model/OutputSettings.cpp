#include "DodedaZid/Model/OutputSettings.h"

#include <algorithm>

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

const VideoEnding VideoEnding::standard{3, true};

VideoEnding VideoEnding::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    VideoEnding ending;
    ending.pauseSeconds = reader.number("pauseSeconds");
    ending.fadeToBlack = reader.optionalBoolean("fadeToBlack").value_or(false);
    if (!(ending.pauseSeconds >= 0 && ending.pauseSeconds <= maxPauseSeconds))
        throw StudioError(path + ".pauseSeconds must be between 0 and " + jsNumberString(maxPauseSeconds) +
                          " seconds.");
    return ending;
}

JSONValue VideoEnding::json() const {
    JSONObject object;
    object.set("pauseSeconds", pauseSeconds);
    object.set("fadeToBlack", fadeToBlack);
    return object;
}

OutputSettings::AnnotationOff OutputSettings::AnnotationOff::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    AnnotationOff off;
    off.scene = reader.string("scene");
    off.annotation = reader.string("annotation");
    return off;
}

JSONValue OutputSettings::AnnotationOff::json() const {
    JSONObject object;
    object.set("scene", scene);
    object.set("annotation", annotation);
    return object;
}

OutputSettings::KeyPressOff OutputSettings::KeyPressOff::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    KeyPressOff off;
    off.scene = reader.string("scene");
    off.keyPress = reader.string("keyPress");
    return off;
}

JSONValue OutputSettings::KeyPressOff::json() const {
    JSONObject object;
    object.set("scene", scene);
    object.set("keyPress", keyPress);
    return object;
}

namespace {

const JSONValue* presentNotNull(const JSONReader& reader, std::string_view key) {
    const JSONValue* value = reader.object().get(key);
    return value && !value->isNull() ? value : nullptr;
}

} // namespace

OutputSettings OutputSettings::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    OutputSettings output;
    output.fps = reader.string("fps");
    output.format = reader.string("format");
    if (const JSONValue* size = presentNotNull(reader, "size"))
        output.size = OutputSize::fromJSON(*size, path + ".size");
    // A present framing is read whatever it holds, so null is refused, not dropped.
    if (const JSONValue* framing = reader.object().get("framing"))
        output.framing = OutputFraming::fromJSON(*framing, path + ".framing");
    output.annotations = reader.optionalBoolean("annotations");
    if (reader.object().has("annotationsOff"))
        output.annotationsOff = reader.array("annotationsOff", &AnnotationOff::fromJSON);
    output.keyPresses = reader.optionalBoolean("keyPresses");
    if (reader.object().has("keyPressesOff"))
        output.keyPressesOff = reader.array("keyPressesOff", &KeyPressOff::fromJSON);
    if (const JSONValue* transition = presentNotNull(reader, "transition"))
        output.transition = Transition::fromJSON(*transition, path + ".transition");
    output.blackOut = reader.optionalBoolean("blackOut");
    if (const JSONValue* ending = presentNotNull(reader, "ending"))
        output.ending = VideoEnding::fromJSON(*ending, path + ".ending");
    output.cutsOnBeats = reader.optionalBoolean("cutsOnBeats");
    output.madeWithMark = reader.optionalBoolean("madeWithMark");
    output.width = reader.optionalInteger("width");
    output.height = reader.optionalInteger("height");
    output.bitrate = reader.optionalInteger("bitrate");
    return output;
}

JSONValue OutputSettings::json() const {
    JSONObject object;
    object.set("fps", fps);
    if (width)
        object.set("width", JSONValue::integer(*width));
    if (height)
        object.set("height", JSONValue::integer(*height));
    object.set("format", format);
    if (bitrate)
        object.set("bitrate", JSONValue::integer(*bitrate));
    object.setIfPresent("size", size);
    object.setIfPresent("framing", framing);
    object.setIfPresent("annotations", annotations);
    if (!annotationsOff.empty())
        object.set("annotationsOff", annotationsOff);
    object.setIfPresent("keyPresses", keyPresses);
    if (!keyPressesOff.empty())
        object.set("keyPressesOff", keyPressesOff);
    object.setIfPresent("transition", transition);
    object.setIfPresent("blackOut", blackOut);
    object.setIfPresent("ending", ending);
    object.setIfPresent("cutsOnBeats", cutsOnBeats);
    object.setIfPresent("madeWithMark", madeWithMark);
    return object;
}

bool OutputSettings::shows(const std::string& annotation, const std::string& scene) const {
    if (annotations == false)
        return false;
    return std::none_of(annotationsOff.begin(), annotationsOff.end(), [&](const AnnotationOff& off) {
        return off.scene == scene && off.annotation == annotation;
    });
}

bool OutputSettings::shows(const std::string& keyPress, const std::string& scene, bool brandShows) const {
    if (!showsKeyPresses(brandShows))
        return false;
    return std::none_of(keyPressesOff.begin(), keyPressesOff.end(), [&](const KeyPressOff& off) {
        return off.scene == scene && off.keyPress == keyPress;
    });
}

bool OutputSettings::framesAutomatically() const { return framing && framing->kind != OutputFraming::Kind::off; }

} // namespace DodedaZid
