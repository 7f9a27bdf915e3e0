#include "DodedaZid/Compiler/KeyPresses.h"

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

ResolvedKeyPress ResolvedKeyPress::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ResolvedKeyPress press;
    press.id = reader.string("id");
    press.sceneId = reader.string("sceneId");
    press.caps = reader.strings("caps");
    press.count = reader.optionalInteger("count");
    press.start = reader.integer("start");
    press.end = reader.integer("end");
    return press;
}

JSONValue ResolvedKeyPress::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("sceneId", sceneId);
    object.set("caps", caps);
    if (count)
        object.set("count", JSONValue::integer(*count));
    object.set("start", JSONValue::integer(start));
    object.set("end", JSONValue::integer(end));
    return object;
}

} // namespace DodedaZid
