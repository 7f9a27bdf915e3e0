#pragma once
// The option list a Chromium-family browser opens for a page's select: a pop-up window of
// the browser's own process above the page (an override-redirect menu window on X). While
// it is open it covers the page and takes the keyboard, so a take's input for it goes to
// the list itself: its items are read through the accessibility bus (the highlighted item
// is the one the browser marks focused), the highlight moves with arrow keys sent through
// XTest, and Return takes the highlighted item. Made for one operation and dropped after it;
// what lasts between operations lives in the capture target (browserMenuHighlight,
// lastBrowserMenu).
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace PlatformKit {
class SyntheticInput;
}

namespace RecordingKit {

class CaptureTarget;

class BrowserPopupMenu {
public:
    struct Items {
        std::vector<PlatformKit::AccessibleReference> elements;
        std::vector<std::string> titles;
        std::vector<bool> enabled;
        // The highlighted item.
        std::optional<std::size_t> selected;
    };
    // The pauses of the page input engine, in milliseconds. The operations take their
    // arguments by value: they run after the call has returned.
    using Pause = std::function<RecordingCore::Task<void>(std::int64_t milliseconds)>;

    // The open list over the recorded page, or none: the first pop-up window of the
    // browser's process in front of the recorded window.
    static std::optional<BrowserPopupMenu> open(CaptureTarget& target, PlatformKit::SyntheticInput& input);

    std::int32_t processID() const { return processID_; }
    std::uint32_t windowID() const { return windowID_; }
    const RecordingCore::CoordinateRect& frame() const { return frame_; }

    // Whether the list's window is still on screen.
    bool isOpen();
    // The list's items and the index of the item under a point (screen points), or none.
    std::optional<std::pair<Items, std::size_t>> items(const RecordingCore::CursorPoint& near);
    // Sends one named key to the list (arrow keys, Return, Escape, Space, Home, End, Page
    // Up, Page Down, Tab, or one letter or digit), held for `hold` milliseconds.
    RecordingCore::Task<void> key(std::string name, Pause pause, std::int64_t hold);
    // Takes the highlighted item (the one recorded as highlighted first) and waits for the
    // list to close.
    RecordingCore::Task<void> choose(Pause pause);
    // Chooses the item whose text the typed text begins, as typing into a select would.
    RecordingCore::Task<void> type(std::string text, Pause pause);

private:
    BrowserPopupMenu(CaptureTarget& target, PlatformKit::SyntheticInput& input, std::int32_t processID,
                     std::uint32_t windowID, RecordingCore::CoordinateRect frame)
        : target_(&target), input_(&input), processID_(processID), windowID_(windowID), frame_(frame) {}

    // The whole list, probed down its middle; none when it is closed.
    std::optional<Items> list();
    RecordingCore::Task<void> highlight(std::size_t index, Pause pause);
    RecordingCore::Task<void> waitClosed(Pause pause);

    CaptureTarget* target_;
    PlatformKit::SyntheticInput* input_;
    std::int32_t processID_ = 0;
    std::uint32_t windowID_ = 0;
    RecordingCore::CoordinateRect frame_;
};

} // namespace RecordingKit
