#include "DodedaZid/Model/OutputProfile.h"

namespace DodedaZid::OutputProfile {

JSONObject object(const OutputSettings& settings, const std::optional<std::string>& scene) {
    JSONObject profile;
    profile.set("fps", settings.fps);
    profile.set("format", settings.format);
    profile.set("width", JSONValue::integer(width));
    profile.set("height", JSONValue::integer(height));
    profile.set("bitrate", JSONValue::integer(bitrate));
    profile.setIfPresent("size", settings.size);
    if (settings.framing) {
        // A scene's profile holds only its own turned-off zooms, so turning off a zoom of
        // another scene leaves it as it was.
        if (settings.framing->kind == OutputFraming::Kind::picture && scene)
            profile.set("framing", settings.framing->chosen.key(*scene));
        else
            profile.set("framing", settings.framing->json());
    }
    return profile;
}

} // namespace DodedaZid::OutputProfile
