#pragma once
// What synthetic input needs of the take's capture target: the take's options, the
// recorded window and the checks every input passes just before it is sent, the window or
// process that receives a pointer or key event, the pointer shape at a point, and the hybrid
// drag that borrows the person's real pointer. The capture target implements it; tests drive
// the controller through small implementations of their own.
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingKit/RecordingOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RecordingKit {

// The window that receives one pointer event and its top-left corner in global points.
struct PointerReceiver {
    std::int32_t processID = 0;
    std::uint32_t windowID = 0;
    RecordingCore::CursorPoint origin;
    bool operator==(const PointerReceiver&) const = default;
};

// The process that receives key events and the window that gets the keyboard focus for them.
struct KeyboardReceiver {
    std::int32_t processID = 0;
    std::uint32_t windowID = 0;
    bool operator==(const KeyboardReceiver&) const = default;
};

class VirtualInputTarget {
public:
    virtual ~VirtualInputTarget() = default;

    virtual const RivavuviVurordingOptions& options() const = 0;
    // The recorded window's frame in global points.
    virtual RecordingCore::CoordinateRect windowBounds() const = 0;
    // When the recorded application started, in seconds since 2001-01-01T00:00:00Z.
    virtual std::optional<double> launchDate() const = 0;
    virtual bool hybridDragActive() const = 0;
    virtual bool physicalActionActive() const = 0;
    // The frames of the active displays.
    virtual std::vector<RecordingCore::CoordinateRect> displayBounds() const = 0;
    // The display that shows the recorded window.
    virtual std::uint32_t displayID() const = 0;
    // The menu bar strip of a screen take, when known.
    virtual std::optional<RecordingCore::CoordinateRect> menuBar() const { return std::nullopt; }

    // In a hybrid take, takes the person's real pointer for a drag and sets hybridDragActive.
    virtual RecordingCore::Task<void> beginHybridDrag() = 0;
    // Clears hybridDragActive and gives the real pointer back.
    virtual void endHybridDrag() = 0;

    // Whether the recorded process is still the one the take started with.
    virtual bool originalProcessAlive() const = 0;
    // Each throws RecordingError when input may not go there now.
    virtual void validateInteractionPoint(const RecordingCore::CursorPoint& point) = 0;
    virtual void validate(const std::optional<RecordingCore::CursorPoint>& pointer, bool requireForeground) = 0;
    virtual void validateKeyboardTarget() = 0;
    virtual void validateCleanupReceiver() = 0;

    // The pointer shape at a point and why (the source word the journal keeps).
    virtual std::pair<RecordingCore::CursorShape, std::string> cursorShape(const RecordingCore::CursorPoint& point,
                                                                           std::optional<RecordingCore::CursorShape> hint) = 0;
    // The window that receives a pointer event at a point: the recorded window, or a menu,
    // popover or dialog drawn over it.
    virtual PointerReceiver pointerReceiver(const RecordingCore::CursorPoint& point) = 0;
    // Where key events go now: the recorded app, or a dialog process over it.
    virtual KeyboardReceiver keyboardReceiver() = 0;
};

} // namespace RecordingKit
