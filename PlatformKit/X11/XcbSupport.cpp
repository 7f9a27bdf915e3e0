#include "PlatformKit/X11/XcbSupport.h"

#include "PlatformKit/X11/X11WindowSystem.h"

namespace PlatformKit::Xcb {

std::pair<xcb_connection_t*, xcb_screen_t*> connect(const std::string& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        throw X11Error("Cannot connect to the X server" + (displayName.empty() ? std::string() : " " + displayName) + ".");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        throw X11Error("The X server has no screen " + std::to_string(screenNumber) + ".");
    }
    return {connection, screens.data};
}

void roundTrip(xcb_connection_t* connection) {
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

} // namespace PlatformKit::Xcb
