#include "DodedaZid/Publication/RawJSON.h"

#include <algorithm>

namespace DodedaZid {

namespace {

// The value with the keys of every object put in ascending order of their characters.
JSONValue ordered(const JSONValue& value) {
    if (const auto* elements = value.arrayValue()) {
        JSONValue::Array copy;
        copy.reserve(elements->size());
        for (const auto& element : *elements)
            copy.push_back(ordered(element));
        return JSONValue(std::move(copy));
    }
    if (const auto* object = value.objectValue()) {
        std::vector<std::string> keys = object->keys();
        // Byte order of UTF-8 is the order of the code points.
        std::sort(keys.begin(), keys.end());
        JSONObject copy;
        for (const auto& key : keys)
            copy.set(key, ordered(*object->get(key)));
        return JSONValue(std::move(copy));
    }
    return value;
}

} // namespace

RawJSON RawJSON::fromJSON(const JSONValue& json, const std::string&) { return RawJSON(ordered(json)); }

} // namespace DodedaZid
