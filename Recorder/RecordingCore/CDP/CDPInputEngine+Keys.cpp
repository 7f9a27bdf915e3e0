// Key chords pressed like a person would, and the characters of a text inserted one by
// one while the keyboard focus stays on the same field. Pacing follows a deadline clock,
// so a slow reply shortens the next wait instead of stretching the text.
#include "PlatformKit/Text/Graphemes.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

constexpr std::int64_t defaultDelay = 120;
constexpr std::int64_t defaultHold = 50;

} // namespace

Task<void> CDPInputEngine::press(std::vector<std::string> chordTexts, std::int64_t count,
                                 std::optional<std::int64_t> delayMilliseconds,
                                 std::optional<std::int64_t> holdMilliseconds) {
    const auto outside = [](const std::optional<std::int64_t>& value) { return value && (*value < 0 || *value > 10000); };
    if (hasOwnedInput() || count < 1 || count > 100 || chordTexts.empty() || chordTexts.size() > 50 ||
        count * static_cast<std::int64_t>(chordTexts.size()) > 500 || outside(delayMilliseconds) ||
        outside(holdMilliseconds))
        throw RecordingError::invalid("Invalid CDP key sequence or unresolved held input.");
    std::vector<CDPChord> chords;
    for (const auto& text : chordTexts)
        chords.push_back(CDPKeys::chord(text));
    KeyDeadline deadline(now_());
    for (std::int64_t repetition = 0; repetition < count; ++repetition) {
        for (std::size_t index = 0; index < chords.size(); ++index) {
            const CDPChord& chord = chords[index];
            auto checking = checkMetadata();
            co_await std::move(checking);
            auto pressing = pressModifiers(chord.modifiers);
            co_await std::move(pressing);
            const std::int64_t sent = now_();
            auto down = key(chord.key, true, chord.editingCommands(), std::nullopt, false);
            co_await std::move(down);
            std::optional<CDPPageLoaded> moved;
            try {
                std::int64_t delay = delayMilliseconds.value_or(defaultDelay);
                std::int64_t hold = holdMilliseconds.value_or(defaultHold);
                if (chord.key.key.starts_with("Arrow")) {
                    const auto timing = pacing_.keyTiming(true, delayMilliseconds, holdMilliseconds);
                    delay = timing.delay;
                    hold = timing.hold;
                }
                auto holding = dwell(hold);
                co_await std::move(holding);
                auto up = key(chord.key, false, {}, std::nullopt, false);
                co_await std::move(up);
                while (!keys_.empty()) {
                    const CDPKey last = keys_.back();
                    auto releasing =
                        key(last, false, {}, modifierMask_ & ~static_cast<std::int64_t>(last.modifier), false);
                    co_await std::move(releasing);
                }
                const std::int64_t due = deadline.advance((hold + delay) * 1'000'000, sent);
                const std::int64_t left = (due - now_()) / 1'000'000;
                if (left > 0) {
                    auto pacing = dwell(left);
                    co_await std::move(pacing);
                }
            } catch (const CDPPageLoaded& loaded) {
                moved = loaded;
            }
            if (moved) {
                auto releasing = releaseOwnedInputs();
                const auto problem = co_await std::move(releasing);
                const bool last = repetition == count - 1 && index == chords.size() - 1;
                if (problem || !last)
                    throw *moved;
                co_return;
            }
        }
    }
}

Task<void> CDPInputEngine::insertCharacters(std::string text, std::string keyboardPath, bool slower, bool& sentAll) {
    KeyDeadline deadline(now_());
    CaretReadBudget budget(100'000'000);
    const auto characters = PlatformKit::graphemes(text);
    for (std::size_t index = 0; index < characters.size(); ++index) {
        const std::string& character = characters[index];
        auto checking = checkMetadata();
        co_await std::move(checking);
        auto focused = checkKeyboard(true, keyboardPath);
        co_await std::move(focused);
        const std::int64_t sent = now_();
        JSONObject params;
        params.set("text", JSONValue(character));
        auto inserting = dispatchInput("Input.insertText", std::move(params), "text.inserted", std::nullopt, false, {},
                                       {}, {});
        co_await std::move(inserting);
        const bool last = index + 1 == characters.size();
        if (last)
            sentAll = true;
        std::int64_t delay = pacing_.typeDelayMilliseconds(character, static_cast<std::int64_t>(index));
        if (slower)
            delay *= 2;
        const std::int64_t due = deadline.advance(delay * 1'000'000, sent);
        auto sampling = sampleCaret(budget, due);
        co_await std::move(sampling);
        if (last && caretSampled_) {
            const std::int64_t beforeReserve = (due - budget.reserveNanoseconds() - now_()) / 1'000'000;
            if (beforeReserve > 0) {
                auto waiting = dwell(beforeReserve);
                co_await std::move(waiting);
            }
            auto again = sampleCaret(budget, due);
            co_await std::move(again);
        }
        const std::int64_t left = (due - now_()) / 1'000'000;
        if (left > 0) {
            auto waiting = dwell(left);
            co_await std::move(waiting);
        }
    }
}

} // namespace RecordingCore
