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

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace PlatformKit
