#include "DodedaZid/Model/Fixture.h"

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

Fixture Fixture::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    Fixture fixture;
    fixture.path = reader.string("path");
    fixture.entry = reader.string("entry");
    fixture.reset = reader.string("reset");
    return fixture;
}

JSONValue Fixture::json() const {
    JSONObject object;
    object.set("path", path);
    object.set("entry", entry);
    object.set("reset", reset);
    return object;
}

} // namespace DodedaZid
