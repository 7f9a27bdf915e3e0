#include "DodedaZid/Compiler/ResolvedOverlay.h"

#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/NumberLists.h"
#include "DodedaZid/JSON/JSONReading.h"

#include <vector>

namespace DodedaZid {

ResolvedOverlay ResolvedOverlay::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ResolvedOverlay overlay;
    overlay.id = reader.string("id");
    overlay.sceneId = reader.string("sceneId");
    overlay.startFrame = reader.integer("startFrame");
    overlay.frames = reader.integer("frames");
    overlay.durationSeconds = reader.number("durationSeconds");
    overlay.offsetFrames = reader.integer("offsetFrames");
    if (const JSONValue* graphic = reader.get("graphic"); graphic && graphic->isObject())
        overlay.graphic = *graphic->objectValue();
    return overlay;
}

JSONValue ResolvedOverlay::json() const {
    JSONObject object;
    object.set("id", id);
    object.set("sceneId", sceneId);
    object.set("startFrame", JSONValue::integer(startFrame));
    object.set("frames", JSONValue::integer(frames));
    object.set("durationSeconds", durationSeconds);
    object.set("offsetFrames", JSONValue::integer(offsetFrames));
    object.set("graphic", graphic);
    return object;
}

ResolvedTransition::ResolvedTransition(std::string type, std::int64_t frames, std::optional<std::string> color,
                                       std::optional<std::string_view> direction)
    : type(std::move(type)), frames(frames), color(std::move(color)) {
    setDirection(direction);
}

std::optional<std::string_view> ResolvedTransition::direction() const {
    if (!directionIndex || *directionIndex >= directions.size())
        return std::nullopt;
    return directions[*directionIndex];
}

void ResolvedTransition::setDirection(std::optional<std::string_view> word) {
    directionIndex.reset();
    if (!word)
        return;
    for (std::size_t i = 0; i < directions.size(); ++i)
        if (directions[i] == *word)
            directionIndex = static_cast<std::uint8_t>(i);
}

namespace {

template <std::size_t N>
JSONValue fractions(const std::array<double, N>& numbers) {
    JSONValue::Array elements;
    for (double number : numbers)
        elements.emplace_back(roundedToDecimals(number, 4));
    return elements;
}

} // namespace

ResolvedTransition ResolvedTransition::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ResolvedTransition transition;
    transition.type = reader.string("type");
    transition.frames = reader.integer("frames");
    transition.color = reader.optionalString("color");
    transition.sceneId = reader.optionalString("sceneId");
    transition.startFrame = reader.optionalInteger("startFrame");
    const auto word = reader.optionalString("direction");
    transition.setDirection(word ? std::optional<std::string_view>(*word) : std::nullopt);
    transition.origin = exactNumbers<2>(reader.get("origin"));
    transition.area = exactNumbers<4>(reader.get("area"));
    return transition;
}

JSONValue ResolvedTransition::json() const {
    JSONObject object;
    object.setIfPresent("sceneId", sceneId);
    object.set("type", type);
    object.set("frames", JSONValue::integer(frames));
    object.setIfPresent("color", color);
    if (startFrame)
        object.set("startFrame", JSONValue::integer(*startFrame));
    if (const auto word = direction())
        object.set("direction", *word);
    if (origin)
        object.set("origin", fractions(*origin));
    if (area)
        object.set("area", fractions(*area));
    return object;
}

} // namespace DodedaZid
