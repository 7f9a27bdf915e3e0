#pragma once
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace SceneTests {

inline DodedaZid::JSONValue parse(const std::string& text) {
    return DodedaZid::JSONParser::parse(text);
}

inline std::string compact(const DodedaZid::JSONValue& value) {
    return DodedaZid::JSONWriter::stringify(value);
}

// The message of the StudioError that the call throws, or a note that it threw none.
inline std::string failure(const std::function<void()>& call) {
    try {
        call();
    } catch (const DodedaZid::StudioError& error) {
        return error.message();
    }
    return "(no failure)";
}

// A case of a reader's refusal: the document text and the exact message.
struct Refusal {
    std::string text;
    std::string message;
};

} // namespace SceneTests
