#include "DodedaZid/Model/FramingCursor.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

FramingCursor FramingCursor::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    FramingCursor cursor;
    // Every type check comes before the range checks.
    cursor.size = reader.optionalNumber("size");
    cursor.hideWhenIdle = reader.optionalBoolean("hideWhenIdle");
    cursor.clickEffect = reader.optionalBoolean("clickEffect");
    cursor.smoothing = reader.optionalNumber("smoothing");
    if (cursor.size && !(*cursor.size >= 0.5 && *cursor.size <= 3))
        throw StudioError(path + ".size: 0.5 to 3 times the recorded cursor.");
    if (cursor.smoothing && !(*cursor.smoothing >= 0 && *cursor.smoothing <= 1))
        throw StudioError(path + ".smoothing: 0 (as recorded) to 1.");
    return cursor;
}

JSONValue FramingCursor::json() const {
    JSONObject object;
    object.setIfPresent("size", size);
    object.setIfPresent("hideWhenIdle", hideWhenIdle);
    object.setIfPresent("clickEffect", clickEffect);
    object.setIfPresent("smoothing", smoothing);
    return object;
}

} // namespace DodedaZid
