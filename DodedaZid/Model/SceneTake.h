#pragma once
// How a scene's take is made where it differs from the app profile: the app's sound, what
// is filmed and at what size, how a page takes a drag, pacing, where the pointer starts,
// more arguments for the recorder, and for a screen or desktop take the further apps and
// where their windows go. The free-form members are kept as read and passed on.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct SceneTake {
    std::optional<bool> appSound;
    std::optional<std::string> area;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::string> dragMode;
    std::optional<JSONObject> pacing;
    std::optional<JSONValue> cursorStart;
    std::optional<JSONObject> prepare;
    std::optional<JSONObject> start;
    std::optional<std::vector<std::string>> apps;
    std::optional<std::vector<JSONObject>> windows;

    // The JSON keys, in the order they are written and named in messages.
    static constexpr std::array<std::string_view, 11> fields = {
        "appSound",    "area",    "width", "height", "dragMode", "pacing",
        "cursorStart", "prepare", "start", "apps",   "windows"};
    static constexpr std::array<std::string_view, 2> areas = {"page", "window"};
    static constexpr std::array<std::string_view, 2> dragModes = {"pointer", "html5"};
    // The step pacing keys, then the take's own; built on first use.
    static const std::vector<std::string_view>& pacingKeys();
    // Arguments that `wendlorin record` gives the recorder itself.
    static constexpr std::array<std::string_view, 4> ownedPrepare = {"pid", "window_id", "cdp", "video_size"};
    static constexpr std::array<std::string_view, 6> ownedStart = {"pid",     "window_id", "cdp",
                                                                   "framing", "project",   "video_size"};

    JSONValue json() const;

    bool operator==(const SceneTake&) const = default;
};

} // namespace DodedaZid
