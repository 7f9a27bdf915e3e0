#include "DodedaZid/Compiler/ResolvedCanvas.h"

#include "DodedaZid/Compiler/FramingCompiler.h"

#include <algorithm>

namespace DodedaZid::FramingCompiler {

namespace {

std::string upperCased(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

JSONValue backgroundObject(const CanvasBackground& background) {
    switch (background.kind) {
    case CanvasBackground::Kind::color:
        return JSONValue::object({{"type", "color"}, {"color", upperCased(background.color)}});
    case CanvasBackground::Kind::gradient: {
        JSONValue::Array stops;
        const auto n = background.colors.size();
        const double last = static_cast<double>(std::max<std::size_t>(n, 2) - 1);
        for (std::size_t i = 0; i < n; ++i)
            stops.push_back(JSONValue::object(
                {{"color", upperCased(background.colors[i])}, {"offset", static_cast<double>(i) / last}}));
        return JSONValue::object({{"type", "gradient"}, {"angle", background.angle}, {"stops", std::move(stops)}});
    }
    case CanvasBackground::Kind::image:
        return JSONValue::object({{"type", "image"}, {"path", background.image}});
    case CanvasBackground::Kind::blur:
        return blurBackground();
    case CanvasBackground::Kind::brand:
        break;
    }
    return JSONValue();
}

} // namespace

const JSONValue& defaultBackground() {
    static const JSONValue value = JSONValue::object(
        {{"type", "gradient"},
         {"angle", 135},
         {"stops", JSONValue::array({JSONValue::object({{"color", "#2B3A55"}, {"offset", 0}}),
                                     JSONValue::object({{"color", "#141B2B"}, {"offset", 1}})})}});
    return value;
}

const JSONValue& blurBackground() {
    static const JSONValue value = JSONValue::object({{"type", "blur"}});
    return value;
}

JSONObject canvas(const Framing& framing, const std::optional<JSONObject>& brand) {
    const auto fromBrand = [&](std::string_view key) -> const JSONValue* { return brand ? brand->get(key) : nullptr; };
    JSONObject result;
    const auto* background = fromBrand("background");
    result.set("background", background ? *background : defaultBackground());
    const auto* padding = fromBrand("padding");
    result.set("padding", padding ? *padding : JSONValue(defaultPadding));
    const auto* shadow = fromBrand("shadow");
    result.set("shadow", shadow ? *shadow : JSONValue(true));
    if (framing.canvas.isBrand())
        return result;

    const auto& settings = framing.canvas.settings;
    if (settings.background && settings.background->kind != CanvasBackground::Kind::brand)
        result.set("background", backgroundObject(*settings.background));
    if (settings.padding)
        result.set("padding", *settings.padding);
    const bool fill = settings.fill.value_or(false);
    if (settings.corners && !fill)
        result.set("corners", *settings.corners);
    if (settings.shadow)
        result.set("shadow", *settings.shadow);
    if (fill) {
        result.set("fill", true);
        result.set("padding", 0);
        result.set("shadow", false);
        result.set("background", blurBackground());
    }
    return result;
}

std::pair<double, double> cornerRadii(const JSONObject& canvas, bool topIsWindow, bool bottomIsWindow) {
    if (const auto* fill = canvas.get("fill"); fill && fill->boolValue() == true)
        return {0, 0};
    if (const auto* corners = canvas.get("corners"))
        if (const auto c = corners->numberValue())
            return {*c, *c};
    if (topIsWindow && bottomIsWindow)
        return {windowCornerRadius, windowBottomCornerRadius};
    if (topIsWindow || bottomIsWindow)
        return {windowCornerRadius, windowCornerRadius};
    return {defaultCornerRadius, defaultCornerRadius};
}

} // namespace DodedaZid::FramingCompiler
