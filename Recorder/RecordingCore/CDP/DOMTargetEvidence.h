#pragma once
// How one DOM-targeted action was resolved: the agent's query, the point aimed at in the
// recorded window and in the page, and what the page reported for the element.
#include "Recorder/RecordingCore/CDP/CDPDOMQuery.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>

namespace RecordingCore {

struct DOMTargetEvidence {
    CDPDOMQuery query;
    CursorPoint resolvedCenter;
    std::optional<CursorPoint> cssCenter;
    std::optional<std::string> source;
    std::optional<std::string> uiId;
    std::optional<std::string> tag;

    // One flat object: the query's keys beside "resolvedCenter", "cssCenter", "source",
    // "uiId" and "tag".
    static DOMTargetEvidence fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const DOMTargetEvidence&) const = default;
};

} // namespace RecordingCore
