#pragma once
// Whether off-camera text or keys changed the focused text element: two readings of it,
// before and after the input, and the sentence that warns the agent when nothing changed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct FocusedTextState {
    std::int64_t element = 0;
    std::optional<std::string> value;
    // The selected range as location and length.
    std::optional<std::vector<std::int64_t>> selection;

    bool operator==(const FocusedTextState&) const = default;
};

enum class KeyEffect { changed, unchanged, unknown };
std::string_view toString(KeyEffect);

namespace KeyEffects {
KeyEffect compare(const std::optional<FocusedTextState>& before, const std::optional<FocusedTextState>& after);
std::optional<std::string> note(KeyEffect effect, bool typing);
} // namespace KeyEffects

} // namespace RecordingCore
