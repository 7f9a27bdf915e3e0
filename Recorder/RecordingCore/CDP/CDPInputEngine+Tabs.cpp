// Following the page into new tabs: the tabs open before an input, and the page's request
// for a new tab during it.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"

namespace RecordingCore {

Task<void> CDPInputEngine::noteOpenTabs() {
    if (!followsNewTabs() || newTab_)
        co_return;
    std::optional<std::vector<CDPTarget>> listed;
    try {
        auto listing = tabs_->targets();
        listed = co_await std::move(listing);
    } catch (const std::exception&) {
        // The tabs noted before stay; the next search treats unknown ones as new.
        co_return;
    }
    knownTabs_.clear();
    for (const auto& target : *listed)
        knownTabs_.insert(target.id);
}

void CDPInputEngine::noteNewTab(const std::string& to) {
    if (!followsNewTabs()) {
        failure_ = newTabMessage(to);
        return;
    }
    if (hasStagedButton()) {
        failure_ = openedDuringDragMessage(to);
        return;
    }
    if (!newTab_)
        newTab_ = CDPPendingNewTab{boundURL_, to};
}

std::string CDPInputEngine::openedDuringDragMessage(const std::string& to) {
    return "The page opened a new tab or window" + place(to) +
           " while a drag was held. Input stops for this take, so the held drag cannot reach another page; the "
           "footage so far is kept. Stop the take (it can be imported), then prepare and start a new take.";
}

} // namespace RecordingCore
