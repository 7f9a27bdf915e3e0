#pragma once
// The person at a recording desktop, for tests: key and button input made through the X
// server's own keyboard and mouse devices (not the XTEST ones the recorder posts through),
// so that the recorder's input monitor sees it as the person's.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace WendlorinTests {

// The person at the desktop: input that the server's own mouse and keyboard devices make,
// faked through those devices rather than the XTEST ones.
class Person {
public:
    Person() : c_(xcb_connect(nullptr, nullptr)) {
        eventBase_ = xcb_get_extension_data(c_, &xcb_input_id)->first_event;
        auto* reply = xcb_input_xi_query_device_reply(c_, xcb_input_xi_query_device(c_, XCB_INPUT_DEVICE_ALL), nullptr);
        for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem; xcb_input_xi_device_info_next(&it)) {
            const std::string name(xcb_input_xi_device_info_name(it.data), xcb_input_xi_device_info_name_length(it.data));
            if (name.find("XTEST") != std::string::npos || (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD &&
                                                                  it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER))
                continue;
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && !keyboard_)
                keyboard_ = std::uint8_t(it.data->deviceid);
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER && !mouse_)
                mouse_ = std::uint8_t(it.data->deviceid);
        }
        std::free(reply);
        // XI 1 requests need the device opened.
        for (std::uint8_t device : {keyboard_, mouse_})
            std::free(xcb_input_open_device_reply(c_, xcb_input_open_device(c_, device), nullptr));
    }
    ~Person() { xcb_disconnect(c_); }

    bool ready() const { return keyboard_ && mouse_; }
    // DeviceKeyPress and DeviceKeyRelease are the XInput 1 events 1 and 2, buttons 3 and 4.
    void key(std::uint8_t keycode, bool down) { fake(std::uint8_t(eventBase_ + (down ? 1 : 2)), keycode, keyboard_); }
    void button(std::uint8_t button, bool down) { fake(std::uint8_t(eventBase_ + (down ? 3 : 4)), button, mouse_); }

private:
    void fake(std::uint8_t type, std::uint8_t detail, std::uint8_t device) {
        xcb_generic_error_t* error =
            xcb_request_check(c_, xcb_test_fake_input_checked(c_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, device));
        EXPECT_EQ(error, nullptr) << "the server refused a device event";
        std::free(error);
    }

    xcb_connection_t* c_;
    std::uint8_t eventBase_ = 0;
    std::uint8_t keyboard_ = 0;
    std::uint8_t mouse_ = 0;
};

} // namespace WendlorinTests
