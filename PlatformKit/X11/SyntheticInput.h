#pragma once
// Synthetic pointer and key input on an X server: events faked through the XTEST extension
// (they reach whatever window is under the pointer or holds the keyboard focus, as the
// person's own input would), the keyboard focus given to a window without raising it, and
// the keyboard mapping the keys are read with, including spare key codes bound for a while
// to characters that no key of the layout types.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PlatformKit {

// The keyboard layout in force: the XKB rule names of the root window and the server's
// keymap as xkbcommon text, from which every key's symbols are read.
struct KeyboardMapping {
    // The layout and variant words of _XKB_RULES_NAMES ("us", "fr", "de,us", "de(nodeadkeys)"),
    // empty when the server names none.
    std::string layouts;
    // The keymap of the core keyboard in xkbcommon's text form.
    std::string keymap;
};

class SyntheticInput {
public:
    virtual ~SyntheticInput() = default;

    // Pointer buttons of the X server: 1 left, 2 middle, 3 right, 4 and 5 the vertical
    // wheel (up, down), 6 and 7 the horizontal wheel (left, right).
    virtual void movePointer(double x, double y) = 0;
    virtual void button(std::uint8_t button, bool down) = 0;
    virtual void key(std::uint8_t keycode, bool down) = 0;
    // Gives the keyboard focus to a window (it is not raised); false when the window is gone.
    virtual bool focus(std::uint32_t window) = 0;
    // Where the one X pointer is.
    virtual std::optional<std::pair<double, double>> pointer() = 0;
    virtual KeyboardMapping keyboardMapping() = 0;
    // Binds a key code that carries no symbol to the symbol until restoreSpareKeycodes();
    // none when no such key code is left.
    virtual std::optional<std::uint8_t> bindSpareKeycode(std::uint32_t keysym) = 0;
    // Gives every bound spare key code back its empty mapping.
    virtual void restoreSpareKeycodes() = 0;
    // Waits until the server has handled every request sent so far.
    virtual void sync() = 0;
};

class X11SyntheticInput final : public SyntheticInput {
public:
    // Connects to the display named (DISPLAY when empty). Throws X11Error when the
    // connection fails or the server has no XTEST extension.
    explicit X11SyntheticInput(const std::string& displayName = std::string());
    ~X11SyntheticInput() override;
    X11SyntheticInput(const X11SyntheticInput&) = delete;
    X11SyntheticInput& operator=(const X11SyntheticInput&) = delete;

    void movePointer(double x, double y) override;
    void button(std::uint8_t button, bool down) override;
    void key(std::uint8_t keycode, bool down) override;
    bool focus(std::uint32_t window) override;
    std::optional<std::pair<double, double>> pointer() override;
    KeyboardMapping keyboardMapping() override;
    std::optional<std::uint8_t> bindSpareKeycode(std::uint32_t keysym) override;
    void restoreSpareKeycodes() override;
    void sync() override;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace PlatformKit
