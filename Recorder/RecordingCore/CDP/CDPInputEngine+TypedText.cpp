// After typing, whether the field holds the text: a page may change a field while keys
// arrive and lose characters. The page gets three short waits to settle, a missing rest
// is typed once more at half speed when the caret stands right after the part that
// arrived, and a field that still lacks the text is reported with how much arrived.
#include "PlatformKit/Text/UTF16.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

std::string CDPInputEngine::typedTextExpression(const std::string& text) {
    return CDPPageScripts::call(CDPPageScripts::typedTextTemplate(), argumentLiteral(JSONValue(text)));
}

Task<std::optional<CDPTypedText>> CDPInputEngine::typedText(std::string text) {
    auto reading = evaluateInPage(typedTextExpression(text), 1000);
    const CDPJSON reply = co_await std::move(reading);
    const auto value = pageValue(reply);
    if (!value)
        co_return std::nullopt;
    co_return CDPTypedText::parse(*value);
}

Task<std::optional<CDPTypedText>> CDPInputEngine::typedTextSettled(std::string text) {
    auto reading = typedText(text);
    auto result = co_await std::move(reading);
    for (int wait = 0; wait < 3 && result && result->missing(); ++wait) {
        auto waiting = dwell(150);
        co_await std::move(waiting);
        auto again = typedText(text);
        result = co_await std::move(again);
    }
    co_return result;
}

Task<void> CDPInputEngine::confirmTyped(std::string text) {
    if (text.empty())
        co_return;
    auto settling = typedTextSettled(text);
    const auto first = co_await std::move(settling);
    if (!first || first->holds || first->rest.empty())
        co_return;
    const std::int64_t length = static_cast<std::int64_t>(PlatformKit::utf16Length(text));
    const std::int64_t arrived = length - static_cast<std::int64_t>(PlatformKit::utf16Length(first->rest));
    if (first->typed > 0) {
        auto checking = checkKeyboard(true, std::nullopt);
        const std::string path = co_await std::move(checking);
        bool sentAll = false;
        std::optional<CDPPageLoaded> moved;
        try {
            auto retyping = insertCharacters(first->rest, path, true, sentAll);
            co_await std::move(retyping);
        } catch (const CDPPageLoaded& loaded) {
            moved = loaded;
        }
        if (moved) {
            if (sentAll)
                co_return;
            throw *moved;
        }
        auto again = typedTextSettled(text);
        const auto second = co_await std::move(again);
        if (!second || second->holds || second->rest.empty())
            co_return;
    }
    const std::string reason = arrived < 1 ? std::string("it is not in the field")
                                           : "only its first " + std::to_string(arrived) + " of " +
                                                 std::to_string(length) +
                                                 " characters arrived, also after typing the rest again";
    throw RecordingError::interrupted("The field does not hold the typed text: " + reason +
                                      ". The page changes the field while keys arrive. Use an enter step, which puts "
                                      "the whole text in at once, or click the field and type again.");
}

} // namespace RecordingCore
