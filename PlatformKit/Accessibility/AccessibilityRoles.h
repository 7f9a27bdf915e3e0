#pragma once
// The one table from AT-SPI roles and states to the accessibility words the recorder
// compares ("AXWindow", "AXSheet", "AXSecureTextField", ...), so that the recorder's
// rules read the same words whatever toolkit drew the element.
#include <cstdint>
#include <optional>
#include <string_view>

namespace PlatformKit {

// AT-SPI states the recorder reads, numbered as the bus numbers them (bit n of the state set).
enum class AccessibleState : std::uint8_t {
    active = 1,
    checked = 4,
    editable = 7,
    enabled = 8,
    expanded = 10,
    focusable = 11,
    focused = 12,
    iconified = 15,
    modal = 16,
    multiLine = 17,
    selected = 23,
    sensitive = 24,
    showing = 25,
    singleLine = 26,
    visible = 30,
};

// The state set as the bus sends it: two 32-bit words, the first holding states 0 to 31.
struct AccessibleStates {
    std::uint64_t bits = 0;

    static AccessibleStates fromWords(std::uint32_t low, std::uint32_t high) {
        return {std::uint64_t(low) | (std::uint64_t(high) << 32)};
    }
    bool has(AccessibleState state) const { return (bits >> unsigned(state)) & 1u; }
    AccessibleStates with(AccessibleState state) const { return {bits | (std::uint64_t(1) << unsigned(state))}; }
    bool operator==(const AccessibleStates&) const = default;
};

// What decides an element's words: its AT-SPI role number, its states, its parent's role
// and, for a dialog, whether it is the modal dialog of one of its application's windows.
struct AccessibleKind {
    std::uint32_t role = 0;
    AccessibleStates states;
    std::optional<std::uint32_t> parentRole;
    bool modalOfWindow = false;
};

struct AccessibilityWords {
    std::string_view role;
    // Empty when the element has none.
    std::string_view subrole;
    bool operator==(const AccessibilityWords&) const = default;
};

AccessibilityWords accessibilityWords(const AccessibleKind& kind);

// The role number of an application root.
inline constexpr std::uint32_t applicationRole = 75;
// The role numbers of a password field and of a menu (whose words depend on its parent).
inline constexpr std::uint32_t passwordTextRole = 40;
inline constexpr std::uint32_t menuRole = 33;

// Top-level kinds: the elements an application lists as its windows.
bool isWindowRole(std::uint32_t role);

} // namespace PlatformKit
