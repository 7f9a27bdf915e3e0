#pragma once
// The window system of an X server with an EWMH window manager, over xcb: the stacking
// list, window owners through X-Resource, monitors through RandR, and window manager
// requests as EWMH client messages.
#include "PlatformKit/X11/WindowSystem.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace PlatformKit {

class X11Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class X11WindowSystem final : public WindowSystem {
public:
    // Connects to the display named (DISPLAY when empty). Throws X11Error when the
    // connection fails or the server lacks an extension the recorder needs.
    explicit X11WindowSystem(const std::string& displayName = std::string());
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    std::vector<SystemWindow> windows() override;
    std::vector<SystemDisplay> displays() override;
    std::optional<std::uint32_t> activeWindow() override;
    std::optional<std::uint32_t> focusedWindow() override;
    std::optional<std::uint32_t> pressedButtons() override;
    std::optional<std::uint32_t> heldModifiers() override;
    void activate(std::uint32_t window) override;
    void iconify(std::uint32_t window) override;
    void show(std::uint32_t window) override;
    void moveResize(std::uint32_t window, const ScreenRect& frame) override;

    // The root window's size.
    ScreenSize screenSize() const;

    // The X client of a process's connection (its resource base), found through
    // X-Resource; none when the process has no connection. Throws X11Error without X-Resource.
    std::optional<std::uint32_t> clientOfProcess(std::int32_t processID);
    // The process of the top mapped top-level window in the server's own stacking order
    // (QueryTree), looking through a window manager's frame to the client window it holds;
    // none when its owner is unknown. Throws X11Error when the tree cannot be read.
    std::optional<std::int32_t> stackingFrontProcess();
    // Gives a window the X input focus without raising it (the focus reverts to the
    // pointer's window); the X error code of a refusal, 0 when the server took it.
    int focus(std::uint32_t window);
    // Whether the server takes synthetic input (XTEST).
    bool takesSyntheticInput() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace PlatformKit
