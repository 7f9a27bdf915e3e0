#include "Recorder/RecordingCore/CDP/CDPKeys.h"

#include "PlatformKit/Text/ASCIICase.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>

namespace RecordingCore {

namespace {

struct NamedModifier {
    std::string_view name;
    const char* key;
    const char* code;
    int virtualCode;
    int bit;
};

constexpr std::array<NamedModifier, 10> modifierTable = {{
    {"alt", "Alt", "AltLeft", 18, 1},          {"option", "Alt", "AltLeft", 18, 1},
    {"opt", "Alt", "AltLeft", 18, 1},          {"ctrl", "Control", "ControlLeft", 17, 2},
    {"control", "Control", "ControlLeft", 17, 2}, {"cmd", "Meta", "MetaLeft", 91, 4},
    {"command", "Meta", "MetaLeft", 91, 4},    {"meta", "Meta", "MetaLeft", 91, 4},
    {"super", "Meta", "MetaLeft", 91, 4},      {"shift", "Shift", "ShiftLeft", 16, 8},
}};

struct NamedKey {
    std::string_view name;
    const char* key;
    const char* code;
    int virtualCode;
    const char* text; // nullptr: no text
};

constexpr std::array<NamedKey, 23> keyTable = {{
    {"enter", "Enter", "Enter", 13, "\r"},
    {"return", "Enter", "Enter", 13, "\r"},
    {"tab", "Tab", "Tab", 9, nullptr},
    {"escape", "Escape", "Escape", 27, nullptr},
    {"esc", "Escape", "Escape", 27, nullptr},
    {"backspace", "Backspace", "Backspace", 8, nullptr},
    {"delete", "Backspace", "Backspace", 8, nullptr},
    {"forwarddelete", "Delete", "Delete", 46, nullptr},
    {"space", " ", "Space", 32, " "},
    {"left", "ArrowLeft", "ArrowLeft", 37, nullptr},
    {"arrowleft", "ArrowLeft", "ArrowLeft", 37, nullptr},
    {"up", "ArrowUp", "ArrowUp", 38, nullptr},
    {"arrowup", "ArrowUp", "ArrowUp", 38, nullptr},
    {"right", "ArrowRight", "ArrowRight", 39, nullptr},
    {"arrowright", "ArrowRight", "ArrowRight", 39, nullptr},
    {"down", "ArrowDown", "ArrowDown", 40, nullptr},
    {"arrowdown", "ArrowDown", "ArrowDown", 40, nullptr},
    {"home", "Home", "Home", 36, nullptr},
    {"end", "End", "End", 35, nullptr},
    {"pageup", "PageUp", "PageUp", 33, nullptr},
    {"pagedown", "PageDown", "PageDown", 34, nullptr},
    {"minus", "-", "Minus", 189, "-"},
    {"equal", "=", "Equal", 187, "="},
}};

// The US layout's shifted digits 0 to 9.
constexpr std::array<const char*, 10> shiftedDigits = {")", "!", "@", "#", "$", "%", "^", "&", "*", "("};

constexpr const char* chordMessage = "Use a key or modifier+key chord; use type for literal Unicode text.";

std::optional<std::string> textOf(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

// The single navigation command of a chord, looked up by the mask without Shift.
std::optional<std::string> navigationCommand(int mask, const std::string& code) {
    const bool shift = (mask & 8) != 0;
    const int base = mask & ~8;
    struct Row {
        int mask;
        std::string_view code;
        const char* plain;
        const char* shifted; // nullptr: none; "" : plain + "AndModifySelection"
    };
    static constexpr std::array<Row, 11> rows = {{
        {4, "ArrowLeft", "moveToBeginningOfLine", ""},
        {4, "ArrowRight", "moveToEndOfLine", ""},
        {4, "ArrowUp", "moveToBeginningOfDocument", ""},
        {4, "ArrowDown", "moveToEndOfDocument", ""},
        {4, "Backspace", "deleteToBeginningOfLine", nullptr},
        {1, "ArrowLeft", "moveWordLeft", ""},
        {1, "ArrowRight", "moveWordRight", ""},
        {1, "ArrowUp", "moveToBeginningOfParagraph", "moveParagraphBackwardAndModifySelection"},
        {1, "ArrowDown", "moveToEndOfParagraph", "moveParagraphForwardAndModifySelection"},
        {1, "Backspace", "deleteWordBackward", nullptr},
        {1, "Delete", "deleteWordForward", nullptr},
    }};
    for (const auto& row : rows) {
        if (row.mask != base || row.code != code)
            continue;
        if (!shift)
            return std::string(row.plain);
        if (!row.shifted)
            return std::nullopt;
        if (*row.shifted == '\0')
            return std::string(row.plain) + "AndModifySelection";
        return std::string(row.shifted);
    }
    return std::nullopt;
}

} // namespace

int CDPChord::mask() const {
    int result = 0;
    for (const auto& modifier : modifiers)
        result |= modifier.modifier;
    return result;
}

std::vector<std::string> CDPChord::editingCommands() const {
    const int bits = mask();
    if (auto command = navigationCommand(bits, key.code))
        return {*command};
    if (bits != 4 && bits != 12 && bits != 2 && bits != 10)
        return {};
    if (key.code == "KeyA")
        return {"selectAll"};
    if (key.code == "KeyZ")
        return {(bits & 8) ? "redo" : "undo"};
    if (key.code == "KeyC")
        return {"copy"};
    if (key.code == "KeyX")
        return {"cut"};
    if (key.code == "KeyV")
        return {"paste"};
    return {};
}

std::vector<CDPKey> CDPKeys::modifiers(const std::vector<std::string>& names) {
    if (names.size() > 4)
        throw RecordingError::invalid("At most four modifier keys are supported.");
    std::vector<CDPKey> keys;
    int seen = 0;
    for (const auto& name : names) {
        const std::string lowered = PlatformKit::asciiLowercased(name);
        const NamedModifier* found = nullptr;
        for (const auto& row : modifierTable)
            if (row.name == lowered)
                found = &row;
        if (!found)
            throw RecordingError::invalid("Unsupported CDP modifier.");
        keys.push_back({found->key, found->code, found->virtualCode, found->bit, std::nullopt});
    }
    for (const auto& key : keys) {
        if (seen & key.modifier)
            throw RecordingError::invalid("Duplicate modifiers are not supported.");
        seen |= key.modifier;
    }
    return keys;
}

CDPChord CDPKeys::chord(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto plus = text.find('+', start);
        pieces.emplace_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    if (pieces.back().empty() || pieces.size() > 5)
        throw RecordingError::invalid(chordMessage);
    const std::string name = pieces.back();
    pieces.pop_back();

    CDPChord chord;
    chord.modifiers = modifiers(pieces);
    const bool shift = (chord.mask() & 8) != 0;
    const std::string lowered = PlatformKit::asciiLowercased(name);

    for (const auto& row : keyTable)
        if (row.name == lowered) {
            chord.key = {row.key, row.code, row.virtualCode, 0, textOf(row.text)};
            if (shift && chord.key.code == "Minus")
                chord.key.key = *(chord.key.text = "_");
            else if (shift && chord.key.code == "Equal")
                chord.key.key = *(chord.key.text = "+");
            return chord;
        }

    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const char upper = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
            const char lower = static_cast<char>(upper - 'A' + 'a');
            const std::string letter(1, shift ? upper : lower);
            chord.key = {letter, std::string("Key") + upper, upper, 0, letter};
            return chord;
        }
        if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            const std::string produced = shift ? shiftedDigits[static_cast<std::size_t>(digit)] : std::string(1, c);
            chord.key = {produced, std::string("Digit") + c, 48 + digit, 0, produced};
            return chord;
        }
    }

    if (lowered.size() >= 2 && lowered.size() <= 3 && lowered[0] == 'f') {
        int number = 0;
        bool digits = true;
        for (char c : lowered.substr(1)) {
            if (c < '0' || c > '9')
                digits = false;
            else
                number = number * 10 + (c - '0');
        }
        if (digits && number >= 1 && number <= 24) {
            const std::string keyName = "F" + std::to_string(number);
            chord.key = {keyName, keyName, 111 + number, 0, std::nullopt};
            return chord;
        }
    }
    throw RecordingError::invalid(
        "Unsupported CDP key. Use named navigation/editing keys, ASCII letter chords, or type for literal text.");
}

} // namespace RecordingCore
