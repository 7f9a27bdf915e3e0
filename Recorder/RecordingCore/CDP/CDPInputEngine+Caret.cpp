// Where the text caret stands while the take types, read between characters only when a
// read fits before the next character is due; a slow read ends reading for the rest of
// the text. Nothing here stops typing.
#include "Recorder/RecordingCore/CDP/CDPCaret.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

Task<void> CDPInputEngine::sampleCaret(CaretReadBudget& budget, std::optional<std::int64_t> due) {
    if (!caretSampled_)
        co_return;
    const std::int64_t started = now_();
    if (!budget.allows(started, due))
        co_return;
    auto reading = caretRect();
    const auto rect = co_await std::move(reading);
    const std::int64_t ended = now_();
    budget.note(started, ended);
    if (rect && caretSampled_)
        caretSampled_(*rect, ended);
}

Task<std::optional<CoordinateRect>> CDPInputEngine::caretRect() {
    if (!opened_ || failure_ || suspendedForNativeDialog_ || !transport_->isConnected() || !mapping_)
        co_return std::nullopt;
    static const std::string expression = CDPPageScripts::call(CDPPageScripts::caretTemplate());
    CDPJSON reply;
    try {
        auto sent = transport_->command("Runtime.evaluate", pageRead(expression, 150));
        reply = co_await std::move(sent);
    } catch (const RecordingError&) {
        co_return std::nullopt;
    }
    const auto value = pageValue(reply);
    if (!reply.isObject() || !value)
        co_return std::nullopt;
    const auto css = CDPCaret::rect(*value);
    if (!css || !mapping_)
        co_return std::nullopt;
    try {
        co_return mapping_->globalRect(*css);
    } catch (const RecordingError&) {
        co_return std::nullopt;
    }
}

} // namespace RecordingCore
