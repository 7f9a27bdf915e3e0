#include "Recorder/RecordingCore/KeyEffect.h"

#include <array>

namespace RecordingCore {

std::string_view toString(KeyEffect effect) {
    static constexpr std::array<std::string_view, 3> words = {"changed", "unchanged", "unknown"};
    return words[static_cast<std::size_t>(effect)];
}

namespace KeyEffects {

KeyEffect compare(const std::optional<FocusedTextState>& before, const std::optional<FocusedTextState>& after) {
    if (!before && !after)
        return KeyEffect::unknown;
    if (!before || !after)
        return KeyEffect::changed;
    return *before == *after ? KeyEffect::unchanged : KeyEffect::changed;
}

std::optional<std::string> note(KeyEffect effect, bool typing) {
    if (effect != KeyEffect::unchanged)
        return std::nullopt;
    if (typing)
        return "The focused field did not change: the text did not arrive. Look at the window before the next step.";
    return "Nothing in the focused element changed (its text, selection and focus are as before). A shortcut may act "
           "elsewhere; look at the window before the next step.";
}

} // namespace KeyEffects

} // namespace RecordingCore
