#pragma once
// The canvas a scene's recording is drawn on, as the resolved framing carries it: the
// framing's own settings laid over the brand's canvas, with the fixed backgrounds and the
// corner radii of a recording on its canvas.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Framing.h"

#include <optional>
#include <utility>

namespace DodedaZid::FramingCompiler {

// {"background", "padding", "shadow"} from the brand (else the defaults), then the framing's
// custom settings: background, padding, "corners" (not with fill), shadow, and "fill"
// (padding 0, no shadow, the blurred recording behind).
JSONObject canvas(const Framing& framing, const std::optional<JSONObject>& brand);

// The gradient behind a recording when nobody chooses one, and the blurred recording.
const JSONValue& defaultBackground();
const JSONValue& blurBackground();

// The radii in points of the recording's top and bottom corners: 0 when it fills the
// video, the canvas's "corners" when set, else by whether the corners are a window's.
std::pair<double, double> cornerRadii(const JSONObject& canvas, bool topIsWindow, bool bottomIsWindow);

} // namespace DodedaZid::FramingCompiler
