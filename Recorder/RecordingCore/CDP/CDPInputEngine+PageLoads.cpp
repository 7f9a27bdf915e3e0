// Following what the last input did to the page: a closed or new tab, a load that starts
// and arrives, and adopting the new document (the same frame, the take's pixel ratio and
// viewport, the page settings again), or a note that the load stalled.
#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

namespace {

const char* const disconnectedMessage = "CDP disconnected. No reconnect/retry or native fallback is permitted.";
constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;

} // namespace

void CDPInputEngine::requireFollowState() const {
    if (!opened_ || !transport_->isConnected() || failure_)
        throw RecordingError::interrupted(failure_ ? *failure_ : disconnectedMessage);
}

void CDPInputEngine::requireFollowConnection() {
    checkEvents();
    requireFollowState();
}

bool CDPInputEngine::fillsViewport(const CDPJSON& metrics) const {
    const auto width = cdpMember(metrics, "width").numberValue();
    const auto height = cdpMember(metrics, "height").numberValue();
    const double scale = cdpMember(metrics, "scale").numberValue().value_or(1);
    const double offsetX = cdpMember(metrics, "offsetX").numberValue().value_or(0);
    const double offsetY = cdpMember(metrics, "offsetY").numberValue().value_or(0);
    return mapping_ && width && height && std::fabs(*width - mapping_->cssWidth) < 0.5 &&
           std::fabs(*height - mapping_->cssHeight) < 0.5 && std::fabs(scale - 1) < 0.001 &&
           std::fabs(offsetX) < 0.001 && std::fabs(offsetY) < 0.001;
}

RecordingError CDPInputEngine::viewportChanged(const std::string& address) {
    failure_ = "The new page (" + shownAddress(address) +
               ") does not fill the take's viewport as the page before it did (its size changed, or it is "
               "pinch-zoomed). Input stops for this take; the footage so far is kept. Stop the take (it can be "
               "imported), then prepare and start a new take on the new page.";
    return RecordingError::interrupted(*failure_);
}

std::string CDPInputEngine::stillLoadingNote(const std::string& subject) const {
    return subject + " still loading after " + std::to_string(pageLoadTimeoutMilliseconds_ / 1000) +
           " s; the picture may show it unfinished. Look, and wait before the next action if it is.";
}

void CDPInputEngine::recordPageChange(const CDPPageChange& change) {
    followedPageChange_ = followedPageChange_ ? followedPageChange_->merged(change) : change;
    emit("cdp.page-loaded", std::nullopt, pageLoadedDetails(change));
}

Task<std::optional<CDPPageChange>> CDPInputEngine::followPageLoad(std::int64_t graceMilliseconds) {
    if (!opened_ || failure_)
        co_return std::nullopt;
    auto returning = returnFromClosedTab();
    if (auto change = co_await std::move(returning))
        co_return change;
    requireFollowConnection();

    std::int64_t waited = 0;
    while (!pageLoad_ && !mainFrameLoading_ && !newTab_) {
        if (waited >= graceMilliseconds)
            break;
        auto sleeping = sleep_(10);
        co_await std::move(sleeping);
        waited += 10;
        auto again = returnFromClosedTab();
        if (auto change = co_await std::move(again))
            co_return change;
        requireFollowConnection();
    }
    if (newTab_) {
        auto following = followNewTab();
        co_return co_await std::move(following);
    }
    if (!pageLoad_ && !mainFrameLoading_)
        co_return std::nullopt;

    const std::int64_t started = now_();
    // A limit beyond what the clock can hold waits without end rather than overflowing.
    const std::int64_t limit = std::min<std::int64_t>(pageLoadTimeoutMilliseconds_,
                                                      (INT64_MAX - started) / nanosecondsPerMillisecond);
    const std::int64_t deadline = started + limit * nanosecondsPerMillisecond;
    std::int64_t lastProbe = 0;
    while (!pageLoad_) {
        if (now_() >= deadline) {
            mainFrameLoading_ = false;
            pageLoadNote_ = "The page started to load another address, and nothing had arrived after " +
                            std::to_string(pageLoadTimeoutMilliseconds_ / 1000) + " s. The take is still on " +
                            shownAddress(boundURL_) + "; if the new page arrives later, the next call follows it.";
            emit("cdp.page-load-stalled", std::nullopt, pageLoadNote_);
            co_return std::nullopt;
        }
        auto sleeping = sleep_(25);
        co_await std::move(sleeping);
        requireFollowConnection();
        if (!pageLoad_ && !mainFrameLoading_)
            co_return std::nullopt;
    }
    for (;;) {
        requireFollowConnection();
        if (pageLoad_ && pageLoad_->finished) {
            auto adopting = adoptPageLoad(true, started);
            co_return co_await std::move(adopting);
        }
        if (now_() >= lastProbe + 200 * nanosecondsPerMillisecond) {
            lastProbe = now_();
            const std::optional<std::string> noted = pageLoad_ ? std::optional(pageLoad_->loaderID) : std::nullopt;
            std::optional<CDPJSON> values;
            try {
                auto reading = metrics();
                values = co_await std::move(reading);
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
                // A page between documents may not answer; the next probe asks again.
            }
            requireFollowConnection();
            const std::optional<std::string> current = pageLoad_ ? std::optional(pageLoad_->loaderID) : std::nullopt;
            const std::string* ready = values ? cdpMember(*values, "ready").stringValue() : nullptr;
            if (ready && *ready == "complete" && noted == current) {
                auto adopting = adoptPageLoad(true, started);
                co_return co_await std::move(adopting);
            }
        }
        if (now_() < deadline) {
            auto sleeping = sleep_(25);
            co_await std::move(sleeping);
            continue;
        }
        auto adopting = adoptPageLoad(false, started);
        co_return co_await std::move(adopting);
    }
}

Task<CDPPageChange> CDPInputEngine::adoptPageLoad(bool loaded, std::int64_t started) {
    try {
        for (int attempt = 0;; ++attempt) {
            if (!pageLoad_)
                break;
            const CDPPendingPageLoad pending = *pageLoad_;
            auto tree = transport_->command("Page.getFrameTree", {});
            const CDPJSON frameTree = co_await std::move(tree);
            auto reading = metrics();
            const CDPJSON values = co_await std::move(reading);
            checkEvents();
            requireFollowState();
            const CDPJSON& frame = cdpMember(cdpMember(frameTree, "frameTree"), "frame");
            const std::string* frameID = cdpMember(frame, "id").stringValue();
            const std::string* loader = cdpMember(frame, "loaderId").stringValue();
            const std::string* url = cdpMember(values, "url").stringValue();
            const bool matches = frame.isObject() && frameID && mainFrameID_ && *frameID == *mainFrameID_ && loader &&
                                 *loader == pending.loaderID && pageLoad_ && pageLoad_->loaderID == *loader &&
                                 values.isObject() && url;
            if (!matches) {
                auto sleeping = sleep_(25);
                co_await std::move(sleeping);
                if (attempt >= 4)
                    break;
                continue;
            }
            const std::string address = *url;
            const std::string loaderID = *loader;
            const auto ratio = cdpMember(values, "devicePixelRatio").numberValue();
            if (ratio != initialDevicePixelRatio_) {
                failure_ = zoomChangedMessage(address, ratio, initialDevicePixelRatio_);
                throw RecordingError::interrupted(*failure_);
            }
            if (!fillsViewport(values))
                throw viewportChanged(address);
            if (!suspendedForNativeDialog_) {
                auto enabling = enablePageSettings(*transport_, false);
                if (co_await std::move(enabling))
                    focusEmulationAcknowledged_ = true;
            }
            if (configuration_.appEvents()) {
                for (const auto& name : installedBindings_) {
                    if (!transport_->isConnected())
                        continue;
                    JSONObject params;
                    params.set("name", JSONValue(name));
                    auto adding = transport_->command("Runtime.addBinding", std::move(params));
                    co_await std::move(adding);
                }
                auto reading = readBridge(*transport_);
                bridge_ = co_await std::move(reading);
            }
            requireFollowConnection();
            if (!pageLoad_ || pageLoad_->loaderID != loaderID) {
                if (attempt >= 4)
                    break;
                continue;
            }
            const std::int64_t elapsed = now_() - started;
            CDPPageChange change;
            change.from = pending.from;
            change.to = address;
            change.loaded = loaded;
            change.waitedMilliseconds = elapsed > 0 ? elapsed / nanosecondsPerMillisecond : 0;
            if (!loaded)
                change.note = stillLoadingNote("The new page was");
            loaderID_ = loaderID;
            boundURL_ = address;
            pageLoad_.reset();
            lastMetadataCheck_ = 0;
            dragData_.reset();
            dragEntered_ = false;
            ++pageLoads_;
            recordPageChange(change);
            co_return change;
        }
        failure_ = "The page kept loading new documents and the take could not settle on one. Input stops for this "
                   "take; the footage so far is kept. Stop the take (it can be imported), then prepare and start a "
                   "new take once the page stays put.";
        throw RecordingError::interrupted(*failure_);
    } catch (const TaskCancelled&) {
        throw;
    } catch (const std::exception& error) {
        if (!failure_)
            failure_ = "The page loaded a new document" + (pageLoad_ ? place(pageLoad_->to) : std::string()) +
                       " and the take could not follow it: " + error.what() +
                       " Input stops for this take; the footage so far is kept. Stop the take (it can be imported), "
                       "then prepare and start a new take on the new page.";
        throw;
    }
}

} // namespace RecordingCore
