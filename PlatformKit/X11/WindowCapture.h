#pragma once
// Filming one window of the X server: its own picture, covered parts included, taken from
// the window's off-screen pixmap (Composite) through shared memory at a steady rate, with
// the rectangles that changed since the last picture (DAMAGE). Each tick delivers a
// complete picture, an idle notice (nothing changed), a blank notice (the window is not
// mapped), a stopped notice (the window is gone) or a failure (the connection was lost);
// times are CLOCK_MONOTONIC nanoseconds.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "PlatformKit/X11/WindowSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PlatformKit {

struct CapturedFrame {
    enum class Status { complete, idle, blank, stopped, failed };
    Status status = Status::complete;
    // When the picture was taken (or the notice given).
    std::int64_t presentationTime = 0;
    // Complete frames only: the window's pixels, opaque.
    PixelPicture picture;
    // Complete frames only: what changed since the picture before, in window pixels; none
    // for the first picture of the window or after a change of size.
    std::optional<std::vector<ScreenRect>> dirtyRects;
    // Failures only: the reason.
    std::string error;
};

class WindowCapture {
public:
    using Handler = std::function<void(CapturedFrame)>;

    // Starts filming the window at `fps` frames a second (1 to 120) on a thread of its own,
    // which calls the handler. Throws X11Error when the display cannot be reached or lacks
    // Composite, DAMAGE or MIT-SHM.
    WindowCapture(std::uint32_t window, int fps, Handler handler, const std::string& displayName = std::string());
    // Stops.
    ~WindowCapture();
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;

    // Ends the thread; the handler is not called once it returns. Idempotent.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace PlatformKit
