#include "DodedaZid/Model/OutputProfile.h"

namespace DodedaZid::OutputProfile {
namespace {

// The picture's key for one scene: its turned-off zooms of other scenes do not change it,
// and "zoomsOff" is left out when none of the scene's own remain.
JSONValue pictureKey(const JSONObject& picture, const std::string& scene) {
    JSONObject key = picture;
    if (const JSONValue* zoomsOff = picture.get("zoomsOff"); zoomsOff && zoomsOff->arrayValue()) {
        JSONValue::Array own;
        for (const JSONValue& zoom : *zoomsOff->arrayValue()) {
            const JSONValue* zoomScene = zoom["scene"];
            if (zoomScene && zoomScene->stringValue() && *zoomScene->stringValue() == scene)
                own.push_back(zoom);
        }
        if (own.empty())
            key.remove("zoomsOff");
        else
            key.set("zoomsOff", JSONValue(std::move(own)));
    }
    return key;
}

} // namespace

JSONObject object(const OutputSettings& settings, const std::optional<std::string>& scene) {
    JSONObject profile;
    profile.set("fps", settings.fps);
    profile.set("format", settings.format);
    profile.set("width", JSONValue::integer(width));
    profile.set("height", JSONValue::integer(height));
    profile.set("bitrate", JSONValue::integer(bitrate));
    profile.setIfPresent("size", settings.size);
    if (settings.framing) {
        const JSONObject* picture = settings.framing->objectValue();
        if (picture && scene)
            profile.set("framing", pictureKey(*picture, *scene));
        else
            profile.set("framing", *settings.framing);
    }
    return profile;
}

} // namespace DodedaZid::OutputProfile
