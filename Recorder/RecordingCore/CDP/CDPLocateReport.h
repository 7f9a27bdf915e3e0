#pragma once
// The answer of the agent's read-only locate on a browser take: the located element with
// its geometry in page CSS pixels, in the recorded window and on the screen, whether the
// same query works as a dom_target, and a note that these points are for reading only.
#include "Recorder/RecordingCore/CDP/CDPLocatedElement.h"
#include "Recorder/RecordingCore/CDP/CDPViewportMapping.h"

#include <optional>
#include <string>

namespace RecordingCore {

struct CDPLocateReport {
    static constexpr std::string_view fixedNote =
        "Read-only DOM inspection. Pass dom_target to click/move/hover/grab/drag_to/scroll; these points are not a "
        "coordinate_reference.";

    struct Geometry {
        std::optional<CoordinateRect> rect;
        std::optional<CoordinateRect> visibleRect;
        std::optional<CursorPoint> center;

        static Geometry fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Geometry&) const = default;
    };

    CDPLocatedElement located;
    bool usableAsDOMTarget = false;
    Geometry css;
    Geometry window;
    Geometry global;
    std::optional<CursorPoint> center;
    std::optional<std::string> coordinateReference;
    std::string note = std::string(fixedNote);

    // Maps the element's geometry; throws the mapping's refusal of non-finite or negative input.
    CDPLocateReport(CDPLocatedElement located, const CDPViewportMapping& mapping, const CursorPoint& windowOrigin);
    CDPLocateReport() = default;

    // "center" and "coordinate_reference" are always written, null when absent.
    static CDPLocateReport fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPLocateReport&) const = default;
};

} // namespace RecordingCore
