#pragma once
// A plain kit, a width-table measurer and readers of a recording canvas's log for the
// built-in renderer's tests.
#include "../Brand/KitFixtures.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "GraphicsKit/BuiltIn/BuiltInRenderer.h"
#include "GraphicsKit/Canvas/RecordingCanvas.h"
#include "GraphicsKit/Canvas/TableTextMeasurer.h"

#include <memory>
#include <string>
#include <vector>

namespace RendererTests {

using DodedaZid::JSONValue;

// Every character 600 thousandths of the font size wide, at every weight.
inline std::shared_ptr<const GraphicsKit::TableTextMeasurer> measurer() {
    GraphicsKit::TableTextMeasurer::Table table;
    table.fallback = 600;
    return std::make_shared<GraphicsKit::TableTextMeasurer>(table);
}

// The test kit without a design, with a 600 × 150 logo declared.
inline GraphicsKit::BrandKit plainKit() {
    GraphicsKit::BrandKit kit = WendlorinTests::minimalKit();
    kit.logo = GraphicsKit::BrandLogo{"logo.png", 600, 150, std::nullopt};
    return kit;
}

inline GraphicsKit::Graphic graphic(std::string_view json) {
    return GraphicsKit::Graphic::fromJSON(DodedaZid::JSONParser::parse(json));
}

inline GraphicsKit::TransitionSpec transition(std::string_view json) {
    return GraphicsKit::TransitionSpec::fromJSON(DodedaZid::JSONParser::parse(json));
}

inline std::string name(const JSONValue& call) { return *(*call.arrayValue())[0].stringValue(); }
inline double number(const JSONValue& call, std::size_t index) { return *(*call.arrayValue())[index].numberValue(); }
inline std::string text(const JSONValue& call, std::size_t index) { return *(*call.arrayValue())[index].stringValue(); }

// The calls of one name, in order.
inline std::vector<JSONValue> named(const std::vector<JSONValue>& log, const std::string& which) {
    std::vector<JSONValue> found;
    for (const auto& call : log)
        if (name(call) == which)
            found.push_back(call);
    return found;
}

// The names of the calls, in order.
inline std::vector<std::string> names(const std::vector<JSONValue>& log) {
    std::vector<std::string> found;
    for (const auto& call : log)
        found.push_back(name(call));
    return found;
}

// Every restore has its save and every save its restore.
inline bool balanced(const std::vector<JSONValue>& log) {
    int depth = 0;
    for (const auto& call : log) {
        const std::string n = name(call);
        depth += n == "save" ? 1 : n == "restore" ? -1 : 0;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace RendererTests
