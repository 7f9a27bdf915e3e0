// The agent's typing step on a browser take: the keyboard target is checked, date and
// time fields and selects take the text their own way, a field can be cleared or typed
// at its end, the characters go in one by one and the field is read back. Typing has no
// second route: a target that cannot take the keys is refused.
#include "PlatformKit/Text/UTF16.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

constexpr std::size_t longestText = 2000;

} // namespace

Task<void> CDPInputEngine::type(std::string text, bool clear, bool append) {
    if (PlatformKit::utf16Length(text) > longestText || hasOwnedInput())
        throw RecordingError::invalid("CDP typing requires at most 2000 UTF-16 units and no held input.");
    auto ready = requireReady(false);
    co_await std::move(ready);
    auto target = checkKeyboard(false, std::nullopt);
    co_await std::move(target);

    auto findingDate = focusedDateField();
    const auto date = co_await std::move(findingDate);
    if (date) {
        std::exception_ptr problem;
        try {
            auto typing = typeDate(text, date->objectID, date->kind);
            co_await std::move(typing);
        } catch (...) {
            problem = std::current_exception();
        }
        auto releasing = releaseObject(date->objectID);
        co_await std::move(releasing);
        if (problem)
            std::rethrow_exception(problem);
        co_return;
    }
    auto findingSelect = focusedSelect();
    const auto select = co_await std::move(findingSelect);
    if (select) {
        auto choosing = typeSelect(text, select->options);
        co_await std::move(choosing);
        co_return;
    }

    auto editable = checkKeyboard(true, std::nullopt);
    const std::string path = co_await std::move(editable);
    if (clear) {
        auto clearing = press({"cmd+a", "BackSpace"}, 1, 120, 50);
        co_await std::move(clearing);
    } else if (append) {
        auto toEnd = press({"cmd+down"}, 1, std::nullopt, 50);
        co_await std::move(toEnd);
    }
    // A text whose check would not fit in a page script is typed but not judged, like a
    // field that cannot be read: judging it after typing would fail with every character
    // sent, and typing it again would double it.
    bool judged = true;
    try {
        typedTextExpression(text);
    } catch (const RecordingError&) {
        judged = false;
    }
    shape_ = shapeHint_.value_or(CursorShape::ibeam);
    emit("cursor.shape");
    bool sentAll = text.empty();
    std::exception_ptr problem;
    try {
        std::optional<CDPPageLoaded> moved;
        try {
            auto inserting = insertCharacters(text, path, false, sentAll);
            co_await std::move(inserting);
        } catch (const CDPPageLoaded& loaded) {
            moved = loaded;
        }
        if (moved) {
            if (!sentAll)
                throw *moved;
        } else if (judged && !pageMoved()) {
            auto confirming = confirmTyped(text);
            co_await std::move(confirming);
        }
    } catch (...) {
        problem = std::current_exception();
    }
    shape_ = shapeHint_.value_or(CursorShape::arrow);
    emit("cursor.shape");
    if (problem)
        std::rethrow_exception(problem);
}

} // namespace RecordingCore
