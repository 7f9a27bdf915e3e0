#pragma once
// Whether the person allowed the recorder to use the real pointer and keyboard in this
// take, and where the real pointer must be put before the next approved physical action.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>

namespace RecordingCore {

struct PhysicalInputApproval {
    bool granted = false;
    std::optional<CursorPoint> placement;
    CursorShape placementShape = CursorShape::arrow;

    PhysicalInputApproval(std::optional<CursorPoint> start, CursorShape shape) : placement(start), placementShape(shape) {}

    // Only a physical action, outside a native dialog hand-off and a held drag, before
    // the person approved, asks.
    bool needed(bool physicalAction, bool nativeHandoff, bool dragHeld) const {
        return physicalAction && !nativeHandoff && !dragHeld && !granted;
    }
    void grant() { granted = true; }
    // A pending placement stays; otherwise the given pointer becomes the next placement.
    void revoke(const std::optional<CursorPoint>& cursor, CursorShape shape) {
        granted = false;
        if (!placement && cursor) {
            placement = cursor;
            placementShape = shape;
        }
    }
    void placed() { placement.reset(); }

    bool operator==(const PhysicalInputApproval&) const = default;
};

} // namespace RecordingCore
