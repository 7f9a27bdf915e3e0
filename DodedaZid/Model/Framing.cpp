#include "DodedaZid/Model/Framing.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

std::optional<FramingRegion> Framing::result(std::string_view event) const {
    for (const auto& region : regions)
        if (region.event == event)
            return region;
    return std::nullopt;
}

Framing Framing::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Framing framing;

    if (const JSONValue* canvas = reader.get("canvas"))
        framing.canvas = FramingCanvas::fromJSON(*canvas, reader.pathOf("canvas"));

    if (const JSONValue* cursor = reader.get("cursor"); cursor && !cursor->isNull())
        framing.cursor = FramingCursor::fromJSON(*cursor, reader.pathOf("cursor"));

    // Every shot is read before the count is tested, so a bad shot anywhere is reported
    // first.
    framing.shots = reader.array("shots", &FramingShot::fromJSON);
    if (framing.shots.size() > 300)
        throw StudioError(path + ".shots: at most 300 shots.");

    if (const JSONValue* blur = reader.get("motionBlur"); blur && !blur->isNull()) {
        if (const auto on = blur->boolValue())
            framing.motionBlur = *on ? 0.5 : 0;
        else if (const auto shutter = blur->numberValue(); shutter && *shutter >= 0 && *shutter <= 1)
            framing.motionBlur = *shutter;
        else
            throw StudioError(path + ".motionBlur: false, true or a shutter from 0 to 1.");
    }

    if (reader.get("regions")) {
        framing.regions = reader.array("regions", &FramingRegion::fromJSON);
        if (framing.regions.size() > 100)
            throw StudioError(path + ".regions: at most 100 regions.");
    }

    if (const auto word = reader.optionalString("style")) {
        framing.style = parseFramingStyle(*word);
        if (!framing.style)
            throw StudioError(path + R"(.style: "calm", "lively" or "promo".)");
    }
    return framing;
}

JSONValue Framing::json() const {
    JSONObject object;
    object.set("canvas", canvas);
    object.setIfPresent("cursor", cursor);
    object.set("shots", shots);
    object.setIfPresent("motionBlur", motionBlur);
    if (!regions.empty())
        object.set("regions", regions);
    if (style)
        object.set("style", toString(*style));
    return object;
}

} // namespace DodedaZid
