#pragma once
// The page locate script's answer for one DOM target query, checked: whether an element
// was chosen, how many matched and how many of them show, whether the chosen one can be
// seen and is not covered, and where it lies in the page's CSS pixels.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingCore {

struct CDPLocatedElement {
    std::string source = "app";
    std::string kind = "ui";
    bool found = false;
    std::int64_t count = 0;
    std::int64_t visibleCount = 0;
    std::optional<std::int64_t> index;
    bool visible = false;
    bool occluded = false;
    std::optional<std::string> occluder;
    std::optional<CoordinateRect> rect;
    std::optional<CoordinateRect> visibleRect;
    std::optional<CursorPoint> center;
    std::optional<std::string> tag;
    std::optional<std::string> text;
    std::optional<std::string> uiId;
    std::optional<std::string> reason;
    std::optional<double> fontSize;
    std::optional<CoordinateRect> scrollContainer;
    std::optional<bool> directHit;

    // The script's answer; throws RecordingError invalid.
    static CDPLocatedElement parse(const CDPJSON& answer);

    // Whether an action may be aimed at the element.
    bool usable() const;
    // The one-line diagnosis put into refusals: "reason=…, count=…, visibleCount=…" and the occluder.
    std::string refusal() const;

    static CDPLocatedElement fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPLocatedElement&) const = default;
};

} // namespace RecordingCore
