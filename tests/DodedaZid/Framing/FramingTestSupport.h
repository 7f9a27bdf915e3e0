#pragma once
// Small helpers of the framing, graphics and transition tests: values written inline as
// JSON text, their compact text, and the exact message of a refused reading.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gtest/gtest.h>

#include <string>

namespace DodedaZid::FramingTests {

inline JSONValue parse(const std::string& text) {
    return JSONParser::parse(text);
}

inline std::string compact(const JSONValue& value) {
    return JSONWriter::stringify(value);
}

// A refusal: the JSON text read at a path, and the exact message it must give.
struct Refusal {
    std::string json;
    std::string message;
};

// The message of the StudioError that reading the text as T throws; a reading that
// succeeds fails the test.
template <class T>
std::string refusal(const std::string& json, const std::string& path) {
    try {
        T::fromJSON(parse(json), path);
    } catch (const StudioError& error) {
        return error.message();
    }
    ADD_FAILURE() << "expected a StudioError for " << json;
    return {};
}

template <class T>
void expectRefusals(const std::vector<Refusal>& cases, const std::string& path) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(refusal<T>(c.json, path), c.message);
    }
}

// Reads the text and writes the value back: the compact text of what was read.
template <class T>
std::string rewritten(const std::string& json) {
    return compact(T::fromJSON(parse(json), "$").json());
}

} // namespace DodedaZid::FramingTests
