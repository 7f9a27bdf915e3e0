#pragma once
// How the synthetic pointer drawn over a scene's recording looks and behaves. Each option
// left out falls to the brand's choice, else to the recorder's look.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/PointerStyle.h"

#include <optional>
#include <string>

namespace DodedaZid {

struct FramingCursor {
    std::optional<double> size;      // times the recorded cursor's size, 0.5 to 3
    std::optional<bool> hideWhenIdle;
    std::optional<bool> clickEffect;
    std::optional<double> smoothing;  // how much the path between clicks is softened, 0 to 1

    // Set in memory only (the person's framing picture sets them); never read from JSON
    // nor written, but they take part in equality.
    std::optional<bool> hidden;
    std::optional<PointerStyle> style;
    std::optional<bool> motion;      // tilt toward where the pointer moves, a press at each click
    std::optional<bool> textCursor;  // the I-beam while text is typed, with a style other than system

    FramingCursor() = default;
    // The four document fields; the in-memory ones are none.
    explicit FramingCursor(std::optional<double> size, std::optional<bool> hideWhenIdle = std::nullopt,
                           std::optional<bool> clickEffect = std::nullopt,
                           std::optional<double> smoothing = std::nullopt)
        : size(size), hideWhenIdle(hideWhenIdle), clickEffect(clickEffect), smoothing(smoothing) {}

    static FramingCursor fromJSON(const JSONValue& json, const std::string& path);
    // "size", "hideWhenIdle", "clickEffect", "smoothing", each when set; an empty object
    // when none is.
    JSONValue json() const;

    bool operator==(const FramingCursor&) const = default;
};

} // namespace DodedaZid
