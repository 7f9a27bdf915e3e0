#pragma once
// What the X layer's xcb clients share: replies freed with free(), a connection to a
// display with its screen, and a round trip to the server.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace PlatformKit::Xcb {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Connects to the display named (DISPLAY when empty) and finds the screen it names. Throws
// X11Error, the connection closed, when there is no connection or no such screen.
std::pair<xcb_connection_t*, xcb_screen_t*> connect(const std::string& displayName);

// Waits until the server has handled every request sent so far.
void roundTrip(xcb_connection_t* connection);

} // namespace PlatformKit::Xcb
