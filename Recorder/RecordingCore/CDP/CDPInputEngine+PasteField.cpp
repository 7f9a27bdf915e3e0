// The focused field around a paste: one reading of its state, and the selection of its
// whole text before a paste that replaces it.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

Task<std::optional<CDPPasteField>> CDPInputEngine::pasteField() {
    auto reading = evaluateInPage(CDPPageScripts::pasteField(), 1000);
    const CDPJSON reply = co_await std::move(reading);
    const auto value = pageValue(reply);
    if (!value)
        co_return std::nullopt;
    co_return CDPPasteField::parse(*value);
}

Task<bool> CDPInputEngine::selectWholeField() {
    // Selecting is what a person's gesture does, so the page sees one.
    auto selecting = evaluateInPage(CDPPageScripts::selectWholeField(), 1000, true);
    const CDPJSON reply = co_await std::move(selecting);
    const auto value = pageValue(reply);
    co_return value && value->boolValue() == true;
}

} // namespace RecordingCore
