#pragma once
// Small helpers shared by the document model tests: documents written inline as JSON text,
// and the exact message of a failed reading.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace DodedaZid::ModelTests {

inline JSONValue parse(const std::string& text) { return JSONParser::parse(text); }

// The document with one member set (or, for an absent value, removed).
inline JSONValue with(JSONValue document, const std::string& key, std::optional<JSONValue> value) {
    JSONObject* object = document.objectValue();
    if (value)
        object->set(key, *value);
    else
        object->remove(key);
    return document;
}

// The message of the StudioError the call throws; a call that does not throw fails the test.
inline std::string failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const StudioError& error) {
        return error.message();
    }
    ADD_FAILURE() << "expected a StudioError";
    return {};
}

} // namespace DodedaZid::ModelTests
