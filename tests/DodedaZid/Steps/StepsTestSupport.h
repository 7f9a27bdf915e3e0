#pragma once
// Small helpers shared by the recording plan's tests: JSON from text, and the message of a
// refusal.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace DodedaZid::StepsTest {

inline JSONValue json(std::string_view text) {
    return JSONParser::parse(text);
}

inline JSONObject object(std::string_view text) {
    return *JSONParser::parse(text).objectValue();
}

// The message of the StudioError that run throws, or a marker when it throws nothing.
inline std::string refusal(const std::function<void()>& run) {
    try {
        run();
    } catch (const StudioError& error) {
        return error.message();
    }
    return "<accepted>";
}

// A text of count copies of piece.
inline std::string repeated(std::string_view piece, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

} // namespace DodedaZid::StepsTest
