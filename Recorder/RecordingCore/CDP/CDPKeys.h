#pragma once
// Key chords such as "cmd+shift+left", "ctrl+c", "enter" or "f5" as the key events of the
// browser's debugging protocol, with the editing commands that make a page's text fields
// perform the chord's editing action. Literal text is typed, never sent as chords.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct CDPKey {
    std::string key;
    std::string code;
    int virtualCode = 0;
    int modifier = 0; // Alt 1, Control 2, Meta 4, Shift 8; 0 for other keys
    std::optional<std::string> text;

    bool operator==(const CDPKey&) const = default;
};

struct CDPChord {
    std::vector<CDPKey> modifiers; // in the written order
    CDPKey key;

    int mask() const;
    // The editing commands that travel with the key press; empty for most chords.
    std::vector<std::string> editingCommands() const;

    bool operator==(const CDPChord&) const = default;
};

namespace CDPKeys {
// Modifier names ("alt", "option", "opt", "ctrl", "control", "cmd", "command", "meta",
// "super", "shift"; any letter case), at most four, no bit twice. Throws RecordingError invalid.
std::vector<CDPKey> modifiers(const std::vector<std::string>& names);
// "mod+mod+key". Throws RecordingError invalid.
CDPChord chord(std::string_view text);
} // namespace CDPKeys

} // namespace RecordingCore
