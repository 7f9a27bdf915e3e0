#pragma once
// The recorder's key vocabulary: key codes and modifier flags (the same numbers in every
// record the recorder writes), modifier names, named keys, the characters whose key comes
// from the keyboard layout, and chord texts such as "ctrl+shift+z". Key codes name the key
// at a place of a US keyboard; xKeycode gives the X key code of the same key.
#include "Recorder/RecordingKit/KeyboardLayout.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace RecordingKit {

namespace ModifierFlag {
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t function = 0x800000;
} // namespace ModifierFlag

namespace KeyCode {
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t backspace = 51;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t command = 55;
inline constexpr std::uint16_t shift = 56;
inline constexpr std::uint16_t option = 58;
inline constexpr std::uint16_t control = 59;
} // namespace KeyCode

struct ModifierKey {
    std::uint16_t keyCode = 0;
    std::uint64_t flag = 0;
    bool operator==(const ModifierKey&) const = default;
};

namespace VirtualKeys {

struct Chord {
    std::uint16_t key = 0;
    std::vector<ModifierKey> modifiers;
    // The lower-cased character of a character key; none for a named key.
    std::optional<std::string> character;
    // The name of the layout that gave the character's key.
    std::optional<std::string> layout;
    bool operator==(const Chord&) const = default;
};

using LayoutSource = std::function<std::optional<KeyboardLayout>()>;

// Modifier names ("cmd", "command", "ctrl", "control", "alt", "option", "shift"), each
// trimmed and lower-cased, in order, each key once. The function key has no X key:
// "fn" and "function" are refused like any unknown name. Throws RecordingError invalid
// "Unsupported modifier: NAME" with the name as given.
std::vector<ModifierKey> modifiers(const std::vector<std::string>& names);

const std::map<std::string, std::uint16_t>& namedKeys();
const std::set<std::string>& characterKeys();
const std::set<std::string>& dangerousCommandKeys();

// A chord text: modifier names and a key joined by "+". Throws RecordingError invalid.
Chord chord(const std::string& text, const LayoutSource& layout);

// The flags an event carries while the modifiers are down: each flag with its left-hand
// device bit.
std::uint64_t eventFlags(std::uint64_t modifiers);

// The X key code of the key at a key code's place (evdev key codes); none for a key the
// recorder does not post.
std::optional<std::uint8_t> xKeycode(std::uint16_t keyCode);
// The key code of the key at an X key code's place; none for keys the recorder has no code for.
std::optional<std::uint16_t> keyCodeOfX(std::uint8_t xKeycode);

} // namespace VirtualKeys

} // namespace RecordingKit
