#pragma once
// The part of a tutorial's output that decides the rendered picture of every scene: the
// object that compiled schedules carry as their "output" and that scene and review keys
// include. Annotations, key captions, the transition, black boxes, the ending, beat cuts
// and the made-with mark never enter it, and a scene's profile counts only the framing
// choices that concern that scene.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>

#include "DodedaZid/Model/OutputSettings.h"

namespace DodedaZid::OutputProfile {

// Every video is rendered at this size and encoded at this bit rate.
inline constexpr std::int64_t width = 2880;
inline constexpr std::int64_t height = 1620;
inline constexpr std::int64_t bitrate = 20000000;

// {"fps", "format", "width", "height", "bitrate"} and, when set, "size" and "framing".
// With a scene id, a framing picture lists only that scene's turned-off zooms.
JSONObject object(const OutputSettings& settings, const std::optional<std::string>& scene);

} // namespace DodedaZid::OutputProfile
