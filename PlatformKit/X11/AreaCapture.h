#pragma once
// Filming an area of the screen made only of chosen windows: at a steady rate, the windows
// that a test admits (an application's windows, its menus among them; or every window but
// the program's own) are drawn bottom to top, each from its own off-screen picture
// (Composite), over black, within the area. The area can move while filming; the picture
// keeps the size it started with.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "PlatformKit/X11/WindowSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace PlatformKit {

class AreaCapture {
public:
    using Include = std::function<bool(const SystemWindow&)>;
    // A composed picture and the CLOCK_MONOTONIC time it was taken.
    using Handler = std::function<void(PixelPicture picture, std::int64_t time)>;

    // Starts filming on a thread of its own. Throws X11Error without a display or without
    // Composite.
    AreaCapture(ScreenRect area, int width, int height, int fps, Include include, Handler handler,
                const std::string& displayName = std::string());
    ~AreaCapture();
    AreaCapture(const AreaCapture&) = delete;
    AreaCapture& operator=(const AreaCapture&) = delete;

    // The next pictures show this area (root coordinates).
    void setArea(ScreenRect area);
    // Ends the thread; the handler is not called once it returns. Idempotent.
    void stop();

    // One picture of the area as the capture would take it; none when the display cannot
    // be reached.
    static std::optional<PixelPicture> picture(ScreenRect area, int width, int height, const Include& include,
                                               const std::string& displayName = std::string());

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace PlatformKit
