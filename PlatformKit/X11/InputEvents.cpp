#include "PlatformKit/X11/InputEvents.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "PlatformKit/X11/XcbSupport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace PlatformKit {

namespace {

using Xcb::FreeDeleter;
using Xcb::Reply;

} // namespace

struct X11InputListener::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_screen_t* screen = nullptr;
    std::uint8_t opcode = 0;
    int wake = -1;
    std::set<std::uint16_t> xtestDevices;
    std::set<std::uint16_t> knownDevices;

    ~Connection() {
        if (wake >= 0)
            ::close(wake);
        if (xcb)
            xcb_disconnect(xcb);
    }

    // The server's devices, and which of them are XTEST devices.
    void readDevices() {
        Reply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
            xcb, xcb_input_xi_query_device(xcb, XCB_INPUT_DEVICE_ALL), nullptr));
        if (!reply)
            return;
        xtestDevices.clear();
        knownDevices.clear();
        for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const std::string name(xcb_input_xi_device_info_name(it.data),
                                   std::size_t(xcb_input_xi_device_info_name_length(it.data)));
            knownDevices.insert(it.data->deviceid);
            if (name.find("XTEST") != std::string::npos)
                xtestDevices.insert(it.data->deviceid);
        }
    }
};

X11InputListener::X11InputListener(Handler handler, Failure failure, const std::string& displayName)
    : connection_(std::make_unique<Connection>()), handler_(std::move(handler)), failure_(std::move(failure)) {
    auto& c = *connection_;
    std::tie(c.xcb, c.screen) = Xcb::connect(displayName);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c.xcb, &xcb_input_id);
    if (!extension || !extension->present)
        throw X11Error("The X server has no XInput extension.");
    c.opcode = extension->major_opcode;
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c.xcb, xcb_input_xi_query_version(c.xcb, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        throw X11Error("The X server has no XInput 2.");
    c.readDevices();
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                    XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    Reply<xcb_generic_error_t> error(
        xcb_request_check(c.xcb, xcb_input_xi_select_events_checked(c.xcb, c.screen->root, 1, &selection.head)));
    if (error)
        throw X11Error("The X server refused to report raw input events.");
    c.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (c.wake < 0)
        throw X11Error("Cannot make the input listener's wake-up descriptor.");
    listening_ = true;
    thread_ = std::thread([this] { run(); });
}

X11InputListener::~X11InputListener() {
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(connection_->wake, &one, sizeof one);
    if (thread_.joinable())
        thread_.join();
}

void X11InputListener::run() {
    auto& c = *connection_;
    pollfd descriptors[2] = {{xcb_get_file_descriptor(c.xcb), POLLIN, 0}, {c.wake, POLLIN, 0}};
    while (!stopping_) {
        if (::poll(descriptors, 2, -1) < 0 && errno != EINTR)
            break;
        if (stopping_)
            break;
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c.xcb)) {
            std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
            if ((event->response_type & 0x7F) != XCB_GE_GENERIC)
                continue;
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event.get());
            if (generic->extension != c.opcode)
                continue;
            // Every raw event starts with the same fields as a raw key press.
            auto* rawEvent = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event.get());
            RawInputEvent observed;
            switch (generic->event_type) {
            case XCB_INPUT_RAW_KEY_PRESS:
                observed.kind = RawInputEvent::Kind::keyPress;
                break;
            case XCB_INPUT_RAW_KEY_RELEASE:
                observed.kind = RawInputEvent::Kind::keyRelease;
                break;
            case XCB_INPUT_RAW_BUTTON_PRESS:
                observed.kind = RawInputEvent::Kind::buttonPress;
                break;
            case XCB_INPUT_RAW_BUTTON_RELEASE:
                observed.kind = RawInputEvent::Kind::buttonRelease;
                break;
            case XCB_INPUT_RAW_MOTION:
                observed.kind = RawInputEvent::Kind::motion;
                break;
            default:
                continue;
            }
            observed.detail = rawEvent->detail;
            observed.time = rawEvent->time;
            observed.sourceDevice = rawEvent->sourceid;
            if (!c.knownDevices.contains(observed.sourceDevice))
                c.readDevices();
            observed.fromXTest = c.xtestDevices.contains(observed.sourceDevice);
            Reply<xcb_query_pointer_reply_t> pointer(
                xcb_query_pointer_reply(c.xcb, xcb_query_pointer(c.xcb, c.screen->root), nullptr));
            if (pointer) {
                observed.x = pointer->root_x;
                observed.y = pointer->root_y;
            }
            if (handler_)
                handler_(observed);
        }
        if (xcb_connection_has_error(c.xcb)) {
            listening_ = false;
            if (failure_)
                failure_();
            return;
        }
    }
    listening_ = false;
}

} // namespace PlatformKit
