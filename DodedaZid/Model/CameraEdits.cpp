#include "DodedaZid/Model/CameraEdits.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

CameraEdits::Off CameraEdits::Off::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    Off off;
    off.event = reader.string("event");
    off.take = reader.optionalString("take");
    off.wide = reader.optionalBoolean("wide").value_or(false);
    // Tested only after the other members have been read.
    if (off.event.empty())
        throw StudioError(path + ".event: the event of the automatic zoom to leave out.");
    return off;
}

JSONValue CameraEdits::Off::json() const {
    JSONObject object;
    object.set("event", event);
    object.setIfPresent("take", take);
    if (wide)
        object.set("wide", true);
    return object;
}

std::size_t CameraEdits::Off::hash() const {
    std::size_t seed = std::hash<std::string>{}(event);
    const std::size_t takeHash = take ? std::hash<std::string>{}(*take) ^ 0x51ed27 : 0;
    seed ^= takeHash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed ^ (wide ? 0x2545f491 : 0);
}

CameraEdits CameraEdits::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    CameraEdits edits;
    if (reader.get("off"))
        edits.off = reader.array("off", Off::fromJSON);
    if (reader.get("shots"))
        edits.shots = reader.array("shots", FramingShot::fromJSON);
    // The sizes are tested only after both lists have been read.
    if (edits.off.size() > maximumEntries)
        throw StudioError(path + ".off: at most 300.");
    if (edits.shots.size() > maximumEntries)
        throw StudioError(path + ".shots: at most 300.");
    return edits;
}

JSONValue CameraEdits::json() const {
    JSONObject object;
    if (!off.empty())
        object.set("off", off);
    if (!shots.empty())
        object.set("shots", shots);
    return object;
}

} // namespace DodedaZid
