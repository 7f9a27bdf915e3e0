// The fixed texts of page changes: journal details of a followed change and the failures
// that end a take's input when a change cannot be followed.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"

#include <cmath>

namespace RecordingCore {

namespace {

// A device pixel ratio rounded to three decimals, in its shortest form, ".0" when whole.
std::string ratioText(std::optional<double> ratio) {
    if (!ratio || !std::isfinite(*ratio))
        return "unknown";
    return decimalText(std::round(*ratio * 1000) / 1000);
}

} // namespace

std::string CDPInputEngine::pageLoadedDetails(const CDPPageChange& change) {
    // Journal lines have a size limit; the addresses shown are cut, the records keep them.
    CDPPageChange shown = change;
    shown.from = shownAddress(change.from);
    shown.to = shownAddress(change.to);
    try {
        return writeCDPJSON(shown.json(), true);
    } catch (const std::exception&) {
        return "{}";
    }
}

std::string CDPInputEngine::loadedDuringDragMessage(const std::string& to) {
    return "The page loaded a new document" + place(to) +
           " while a drag was held. Input stops for this take, so the held drag cannot reach the new page; the footage "
           "so far is kept. Stop the take (it can be imported), then prepare and start a new take.";
}

std::string CDPInputEngine::newTabMessage(const std::string& to) {
    return "The page opened a new tab or window" + place(to) +
           ". A take stays on its first tab, so input stops here; the footage so far is kept. Stop the take (it can be "
           "imported). To show that page, close the new tab, open its address in the first tab, and prepare and start "
           "a new take there.";
}

std::string CDPInputEngine::zoomChangedMessage(const std::string& to, std::optional<double> now,
                                               std::optional<double> take) {
    return "The new page (" + shownAddress(to) + ") shows at another zoom or display scale than the take (device pixel "
           "ratio " + ratioText(now) + ", the take's is " + ratioText(take) +
           "). Chrome keeps the zoom per site, so another site can have another zoom. Input stops for this take; the "
           "footage so far is kept. Stop the take (it can be imported), set the same zoom for that site in the browser, "
           "then prepare and start a new take there.";
}

} // namespace RecordingCore
