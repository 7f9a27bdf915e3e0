#pragma once
// The content area of a recorded window: the part below its title bar and toolbars,
// measured from the window's accessibility tree, and the one accessible element whose
// frame is a given window-local rectangle.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace RecordingKit::CaptureContentArea {

// The accessible top-level of the X window, among the application's windows.
std::optional<PlatformKit::AccessibleReference> windowElement(PlatformKit::AccessibilityBus& bus,
                                                              const std::vector<PlatformKit::SystemWindow>& windows,
                                                              std::int32_t processID, std::uint32_t windowID);

// The window-local content rectangle below the window's bars; none when the bars cannot
// be measured. Walks at most 1500 elements breadth first, 8 levels deep, never inside
// content such as a web area or a scroll area.
std::optional<RecordingCore::CoordinateRect> contentBelowBars(PlatformKit::AccessibilityBus& bus,
                                                              const std::vector<PlatformKit::SystemWindow>& windows,
                                                              std::int32_t processID, std::uint32_t windowID,
                                                              const RecordingCore::CoordinateRect& windowBounds);

// The one element of the window whose frame, moved into the window, differs from the
// rectangle by less than half a point on each value; none when there are none or several,
// or the window holds more than 1000 elements.
std::optional<PlatformKit::AccessibleReference> matchingContentElement(
    PlatformKit::AccessibilityBus& bus, const std::vector<PlatformKit::SystemWindow>& windows, std::int32_t processID,
    std::uint32_t windowID, const RecordingCore::CoordinateRect& windowBounds,
    const RecordingCore::CoordinateRect& rectangle);

} // namespace RecordingKit::CaptureContentArea
