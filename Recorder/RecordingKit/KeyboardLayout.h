#pragma once
// The person's keyboard layout, asked which key types a character and which key carries the
// letter of a shortcut. Key codes are the recorder's own key numbers (VirtualKeys); each
// stands for the key at that place of a US keyboard, so on a French layout the key code of
// "q" carries "a". Nothing is cached between reads: every current() reads the X server's
// keymap again.
#include "PlatformKit/X11/SyntheticInput.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace RecordingKit {

class KeyboardLayout {
public:
    struct Stroke {
        std::uint16_t key = 0;
        bool shift = false;
        bool option = false;
        bool operator==(const Stroke&) const = default;
    };

    // The layout words of the server ("fr", "de(nodeadkeys)"), "unknown" when it names none.
    std::string id;
    // The keymap's name for the layout ("French"), else the id.
    std::string name;
    // The keymap in xkbcommon's text form.
    std::string data;
    // X keyboards have no keyboard type; always 0.
    std::uint32_t keyboardType = 0;

    // The layout of the X server that input goes through; none when its keymap cannot be read.
    static std::optional<KeyboardLayout> current(PlatformKit::SyntheticInput& input);
    // The layout of a keymap read from a server; none when the keymap does not compile.
    static std::optional<KeyboardLayout> fromMapping(const PlatformKit::KeyboardMapping& mapping);
    // The layout xkbcommon builds from layout (and variant) names, for checking a layout
    // without a server; none when the names are unknown.
    static std::optional<KeyboardLayout> named(const std::string& layout, const std::string& variant = {});

    // Each character the key codes 0 to 50 type (plain, with Shift, with Option, with both;
    // the first found wins), plus line breaks on Return (36) and tab on Tab (48).
    std::map<std::string, Stroke> strokes() const;
    // The lower-cased text a key types with Command and Shift as given; none when it types none.
    std::optional<std::string> character(std::uint16_t keyCode, bool command, bool shift) const;
    // The first key code 0 to 50 that types the lower-cased text without Shift, else with Shift.
    std::optional<std::uint16_t> keyCode(const std::string& text, bool command) const;
    // The X key code of the key that picks the third level (AltGr), the Option of typing.
    std::optional<std::uint8_t> levelThreeKeycode() const;

private:
    struct Keymap;
    std::shared_ptr<const Keymap> keymap_;

    std::optional<std::string> typed(std::uint16_t keyCode, bool shift, bool option) const;
    std::optional<std::string> translate(std::uint16_t keyCode, std::uint32_t modifiers) const;
};

} // namespace RecordingKit
