// A focused select chooses an option by typed text; the engine decides first which
// option the text will choose, types it key by key, and checks the select afterwards.
// The browser's own popup list is driven outside the engine, which moves the pointer for
// it and journals its clicks and keys.
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

namespace {

std::string inQuotes(const std::string& text) { return "\u201C" + text + "\u201D"; }

} // namespace

Task<std::optional<CDPSelectField::Reading>> CDPInputEngine::focusedSelect() {
    auto asking = transport_->command("Runtime.evaluate", pageRead(CDPPageScripts::selectField(), 1000));
    const CDPJSON reply = co_await std::move(asking);
    const auto value = pageValue(reply);
    if (!value)
        co_return std::nullopt;
    co_return CDPSelectField::answer(*value);
}

Task<void> CDPInputEngine::typeSelect(std::string text, std::vector<CDPSelectField::Option> options) {
    const std::int64_t index = CDPSelectField::choice(text, options);
    const auto characters = PlatformKit::graphemes(PlatformKit::trimmingWhitespaceAndNewlines(text));
    for (std::size_t k = 0; k < characters.size(); ++k) {
        const std::string& c = characters[k];
        auto checking = checkMetadata();
        co_await std::move(checking);
        // Select type-ahead reads the key's text; the key has no code of its own.
        const CDPKey typed{c, "", 0, 0, c};
        auto down = key(typed, true, {}, std::nullopt, false);
        co_await std::move(down);
        auto holding = dwell(30);
        co_await std::move(holding);
        auto up = key(typed, false, {}, std::nullopt, false);
        co_await std::move(up);
        auto pacing = dwell(std::min<std::int64_t>(pacing_.typeDelayMilliseconds(c, static_cast<std::int64_t>(k)), 400));
        co_await std::move(pacing);
    }
    auto reading = focusedSelect();
    const auto after = co_await std::move(reading);
    if (!after)
        throw RecordingError::interrupted("The select lost the focus while " + inQuotes(text) + " was typed. Look at the page.");
    if (after->selected == index)
        co_return;
    const bool named = after->selected >= 0 && after->selected < static_cast<std::int64_t>(after->options.size());
    const std::string shown = named ? inQuotes(after->options[static_cast<std::size_t>(after->selected)].text) : "no option";
    throw RecordingError::interrupted("The select shows " + shown + " after typing " + inQuotes(text) + ", not " +
                                      inQuotes(options[static_cast<std::size_t>(index)].text) +
                                      ". Look at the page; click the select and then the option instead.");
}

Task<void> CDPInputEngine::menuClick(CursorPoint at, std::function<Task<void>()> highlight,
                                     std::function<Task<void>()> choose) {
    if (mouseButton_ || !keys_.empty() || cleanupFailure_)
        throw RecordingError::invalid("Resolve held input before choosing from the list.");
    auto moving = move(at);
    co_await std::move(moving);
    auto highlighting = highlight();
    co_await std::move(highlighting);
    auto approaching = dwell(pacing_.approachHoldMilliseconds());
    co_await std::move(approaching);
    ++emittedEventCount_;
    emit("pointer.down", 0, "browser menu");
    auto holding = dwell(pacing_.clickHoldMilliseconds());
    co_await std::move(holding);
    emit("pointer.up", 0, "browser menu");
    auto choosing = choose();
    co_await std::move(choosing);
}

void CDPInputEngine::noteMenuKey(const std::string& keyName, bool down) {
    ++emittedEventCount_;
    emit(down ? "key.down" : "key.up", std::nullopt, "browser menu " + keyName);
}

Task<void> CDPInputEngine::pause(std::int64_t milliseconds) {
    auto waiting = dwell(milliseconds);
    co_await std::move(waiting);
}

} // namespace RecordingCore
