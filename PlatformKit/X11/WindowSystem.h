#pragma once
// The desktop's windows, displays and applications as the recorder sees them, behind one
// interface: the X server through xcb in the product (X11WindowSystem), a scripted desktop
// in tests. Geometry is in root-window pixels, which the recorder takes as points (one
// pixel per point), origin at the top-left corner of the root window, y downwards.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PlatformKit {

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    // Half-open on the far edges, as a point belongs to one display only.
    bool contains(double px, double py) const {
        return width > 0 && height > 0 && px >= x && py >= y && px < x + width && py < y + height;
    }
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenSize {
    double width = 0;
    double height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// One top-level window: a client the window manager manages, or a mapped
// override-redirect window (an open menu, a popup list, a tooltip).
struct SystemWindow {
    // The client window's XID: the window number the recorder keeps.
    std::uint32_t number = 0;
    // _NET_WM_PID, else the owning client's process from the X-Resource extension.
    std::optional<std::int32_t> processID;
    // _NET_WM_NAME, else WM_NAME.
    std::string title;
    // The two halves of WM_CLASS.
    std::string instanceName;
    std::string className;
    // The application id the toolkit announces (_GTK_APPLICATION_ID); empty when none.
    std::string applicationID;
    // _NET_WM_WINDOW_TYPE atom names, most preferred first, and _NET_WM_STATE atom names.
    std::vector<std::string> types;
    std::vector<std::string> states;
    bool overrideRedirect = false;
    // Mapped with every ancestor mapped.
    bool viewable = false;
    // The client area in root coordinates (without the window manager's frame).
    ScreenRect frame;
    // The client area with the window manager's frame around it (_NET_FRAME_EXTENTS); the
    // client area when the window has no frame.
    ScreenRect outerFrame;
    // WM_TRANSIENT_FOR: the window this one is a dialog of.
    std::optional<std::uint32_t> transientFor;
    // WM_NORMAL_HINTS minimum and maximum size, when the client sets them.
    std::optional<ScreenSize> minimumSize;
    std::optional<ScreenSize> maximumSize;
    // _NET_WM_WINDOW_OPACITY (0xFFFFFFFF opaque), when set.
    std::optional<std::uint32_t> opacity;

    bool hasType(std::string_view name) const;
    bool hasState(std::string_view name) const;
    // A client whose minimum and maximum sizes are set and equal cannot be resized.
    bool fixedSize() const { return minimumSize && maximumSize && *minimumSize == *maximumSize; }

    bool operator==(const SystemWindow&) const = default;
};

// One monitor of the screen.
struct SystemDisplay {
    // Stable for the X server's life: the monitor's name atom.
    std::uint32_t id = 0;
    std::string name;
    bool primary = false;
    ScreenRect frame;
    // The frame less the panels and docks (_NET_WORKAREA of the current desktop).
    ScreenRect usable;
    // Whole pixels of the monitor; one pixel per point.
    std::uint32_t pixelWidth = 0;
    std::uint32_t pixelHeight = 0;
    // The time of one frame of the display's mode, when the server reports a rate.
    std::optional<std::int64_t> refreshPeriodNanoseconds;

    bool operator==(const SystemDisplay&) const = default;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Every managed client (_NET_CLIENT_LIST_STACKING) and every mapped override-redirect
    // top-level window, the front-most first.
    virtual std::vector<SystemWindow> windows() = 0;
    // The monitors, the primary one first, then in the server's order.
    virtual std::vector<SystemDisplay> displays() = 0;
    // The client the window manager calls active (_NET_ACTIVE_WINDOW).
    virtual std::optional<std::uint32_t> activeWindow() = 0;
    // The client that holds the X input focus (the focus window or the client it lies in).
    virtual std::optional<std::uint32_t> focusedWindow() = 0;

    // The physical pointer buttons held now: 1 left, 2 right, 4 middle; none when unknown.
    virtual std::optional<std::uint32_t> pressedButtons() { return std::nullopt; }
    // The modifier keys held now: 1 shift, 2 control, 4 alt, 8 super; none when unknown.
    // Caps Lock and Num Lock are not held keys.
    virtual std::optional<std::uint32_t> heldModifiers() { return std::nullopt; }

    // Requests to the window manager; each returns once the server has the request. The
    // window manager acts on them on its own time: callers that need the result watch for it.
    // Activate (and so raise) a client.
    virtual void activate(std::uint32_t window) = 0;
    // Iconify a client (hide it).
    virtual void iconify(std::uint32_t window) = 0;
    // Show an iconified client again: the client is mapped, which the window manager takes
    // as the request to leave the iconic state.
    virtual void show(std::uint32_t window) = 0;
    // Move and resize a client's area (_NET_MOVERESIZE_WINDOW with static gravity).
    virtual void moveResize(std::uint32_t window, const ScreenRect& frame) = 0;
};

} // namespace PlatformKit
