#include "PlatformKit/X11/SyntheticInput.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "PlatformKit/X11/XcbSupport.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace PlatformKit {

namespace {

using Xcb::FreeDeleter;
using Xcb::Reply;

// _XKB_RULES_NAMES is five short words; anything longer is not read.
constexpr std::uint32_t rulesNamesLimit = 1024;

std::int16_t coordinate(double value) {
    if (!std::isfinite(value))
        return 0;
    return std::int16_t(std::clamp(std::lround(value), -32768L, 32767L));
}

} // namespace

struct X11SyntheticInput::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_screen_t* screen = nullptr;
    std::mutex lock;
    // Spare key codes bound to a symbol, with the mapping to give back.
    std::vector<xcb_keycode_t> bound;

    ~Connection() {
        if (xcb)
            xcb_disconnect(xcb);
    }

    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        xcb_test_fake_input(xcb, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? screen->root : XCB_NONE,
                            x, y, 0);
        xcb_flush(xcb);
    }

    // The keysyms of every key code, as the core protocol lists them.
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(const xcb_setup_t* setup) {
        const std::uint8_t count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
        return Reply<xcb_get_keyboard_mapping_reply_t>(
            xcb_get_keyboard_mapping_reply(xcb, xcb_get_keyboard_mapping(xcb, setup->min_keycode, count), nullptr));
    }

    void setMapping(xcb_keycode_t keycode, std::uint8_t perCode, const std::vector<xcb_keysym_t>& symbols) {
        xcb_change_keyboard_mapping(xcb, 1, keycode, perCode, symbols.data());
    }
};

X11SyntheticInput::X11SyntheticInput(const std::string& displayName) : connection_(std::make_unique<Connection>()) {
    std::tie(connection_->xcb, connection_->screen) = Xcb::connect(displayName);
    Reply<xcb_test_get_version_reply_t> version(
        xcb_test_get_version_reply(connection_->xcb, xcb_test_get_version(connection_->xcb, 2, 2), nullptr));
    if (!version)
        throw X11Error("The X server has no XTEST extension.");
    if (!xkb_x11_setup_xkb_extension(connection_->xcb, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        throw X11Error("The X server has no XKEYBOARD extension.");
}

X11SyntheticInput::~X11SyntheticInput() {
    try {
        restoreSpareKeycodes();
    } catch (...) {
    }
}

void X11SyntheticInput::movePointer(double x, double y) {
    std::lock_guard guard(connection_->lock);
    connection_->fake(XCB_MOTION_NOTIFY, 0, coordinate(x), coordinate(y));
}

void X11SyntheticInput::button(std::uint8_t button, bool down) {
    std::lock_guard guard(connection_->lock);
    connection_->fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button);
}

void X11SyntheticInput::key(std::uint8_t keycode, bool down) {
    std::lock_guard guard(connection_->lock);
    connection_->fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode);
}

bool X11SyntheticInput::focus(std::uint32_t window) {
    std::lock_guard guard(connection_->lock);
    xcb_void_cookie_t cookie =
        xcb_set_input_focus_checked(connection_->xcb, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Reply<xcb_generic_error_t> error(xcb_request_check(connection_->xcb, cookie));
    return !error;
}

std::optional<std::pair<double, double>> X11SyntheticInput::pointer() {
    std::lock_guard guard(connection_->lock);
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
        connection_->xcb, xcb_query_pointer(connection_->xcb, connection_->screen->root), nullptr));
    if (!reply)
        return std::nullopt;
    return std::pair<double, double>(reply->root_x, reply->root_y);
}

KeyboardMapping X11SyntheticInput::keyboardMapping() {
    std::lock_guard guard(connection_->lock);
    KeyboardMapping result;
    xcb_connection_t* xcb = connection_->xcb;
    const char* rulesName = "_XKB_RULES_NAMES";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 1, std::uint16_t(std::strlen(rulesName)), rulesName), nullptr));
    if (atom && atom->atom != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, connection_->screen->root, atom->atom, XCB_ATOM_STRING, 0, rulesNamesLimit / 4),
            nullptr));
        if (property && property->format == 8) {
            const char* text = static_cast<const char*>(xcb_get_property_value(property.get()));
            const int length = xcb_get_property_value_length(property.get());
            // rules, model, layout, variant, options, each ended by NUL.
            std::vector<std::string> words(1);
            for (int i = 0; i < length; ++i) {
                if (text[i] == '\0')
                    words.emplace_back();
                else
                    words.back() += text[i];
            }
            words.resize(5);
            result.layouts = words[2];
            if (!words[3].empty())
                result.layouts += "(" + words[3] + ")";
        }
    }
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref);
    if (!context)
        throw X11Error("Cannot make a keyboard context.");
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(xcb);
    if (device < 0)
        throw X11Error("The X server has no core keyboard.");
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_x11_keymap_new_from_device(context.get(), xcb, device, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
    if (!keymap)
        throw X11Error("Cannot read the X server's keymap.");
    std::unique_ptr<char, FreeDeleter> text(xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1));
    if (!text)
        throw X11Error("Cannot read the X server's keymap.");
    result.keymap = text.get();
    return result;
}

std::optional<std::uint8_t> X11SyntheticInput::bindSpareKeycode(std::uint32_t keysym) {
    std::lock_guard guard(connection_->lock);
    const xcb_setup_t* setup = xcb_get_setup(connection_->xcb);
    auto mapping = connection_->mapping(setup);
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return std::nullopt;
    const std::uint8_t perCode = mapping->keysyms_per_keycode;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int count = xcb_get_keyboard_mapping_keysyms_length(mapping.get()) / perCode;
    // The highest key code without symbols that this connection has not bound yet: the low
    // ones belong to real keys of some keyboard.
    for (int index = count - 1; index >= 0; --index) {
        const xcb_keycode_t keycode = xcb_keycode_t(setup->min_keycode + index);
        bool empty = true;
        for (std::uint8_t level = 0; level < perCode; ++level)
            empty = empty && symbols[index * perCode + level] == 0;
        if (!empty || std::find(connection_->bound.begin(), connection_->bound.end(), keycode) !=
                          connection_->bound.end())
            continue;
        // The same symbol on both levels, so that a held Shift does not change it.
        std::vector<xcb_keysym_t> bound(perCode, 0);
        bound[0] = keysym;
        if (perCode > 1)
            bound[1] = keysym;
        connection_->setMapping(keycode, perCode, bound);
        connection_->bound.push_back(keycode);
        Xcb::roundTrip(connection_->xcb);
        return keycode;
    }
    return std::nullopt;
}

void X11SyntheticInput::restoreSpareKeycodes() {
    std::lock_guard guard(connection_->lock);
    if (connection_->bound.empty())
        return;
    const xcb_setup_t* setup = xcb_get_setup(connection_->xcb);
    auto mapping = connection_->mapping(setup);
    const std::uint8_t perCode = mapping && mapping->keysyms_per_keycode ? mapping->keysyms_per_keycode : 2;
    for (xcb_keycode_t keycode : connection_->bound)
        connection_->setMapping(keycode, perCode, std::vector<xcb_keysym_t>(perCode, 0));
    connection_->bound.clear();
    Xcb::roundTrip(connection_->xcb);
}

void X11SyntheticInput::sync() {
    std::lock_guard guard(connection_->lock);
    Xcb::roundTrip(connection_->xcb);
}

} // namespace PlatformKit
