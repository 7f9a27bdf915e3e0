#pragma once
// A small readable kit for the brand tests, as a JSON value to change before reading.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "GraphicsKit/Brand/BrandKit.h"

#include <string>

namespace WendlorinTests {

inline DodedaZid::JSONValue minimalKitJSON() {
    return DodedaZid::JSONParser::parse(R"({
      "format": "bramel-brand-kit", "version": 1, "id": "harbor", "name": "Harbor",
      "colors": {"primary": "#3366cc", "secondary": "#1f78b4", "accent": "#ff8800", "background": "#ffffff",
                 "text": "#101010",
                 "gradient": {"angle": 135, "stops": [{"color": "#3366cc", "offset": 0}, {"color": "#ffffff", "offset": 1}]}},
      "fonts": {"title": {"family": "Inter", "weight": 700}, "body": {"family": "Inter", "weight": 400}},
      "corners": {"radius": 24},
      "transition": {"type": "fade"}
    })");
}

inline GraphicsKit::BrandKit minimalKit() { return GraphicsKit::BrandKit::read(minimalKitJSON()); }

// Sets a member at a dotted path of objects, creating the objects on the way.
inline void setAt(DodedaZid::JSONValue& document, const std::string& dotted, DodedaZid::JSONValue value) {
    DodedaZid::JSONValue* at = &document;
    std::size_t start = 0;
    while (true) {
        const auto dot = dotted.find('.', start);
        const std::string key = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        auto* object = at->objectValue();
        if (dot == std::string::npos) {
            object->set(key, std::move(value));
            return;
        }
        if (!object->get(key))
            object->set(key, DodedaZid::JSONValue(DodedaZid::JSONObject{}));
        at = object->get(key);
        start = dot + 1;
    }
}

inline void removeAt(DodedaZid::JSONValue& document, const std::string& key) { document.objectValue()->remove(key); }

} // namespace WendlorinTests
