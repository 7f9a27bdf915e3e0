// Moving the take to another tab: a second connection to the target, its page waited for
// and checked (pixel ratio, viewport, window, shown by the recorded window), set up like
// the bound page, the old tab retired, then the engine switched over with no await between.
#include "PlatformKit/Text/Base64.h"
#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

// GCC 12 warns, wrongly, that a coroutine frame inlined into the move is freed by a
// mismatched delete: Asio's awaitable frames are allocated and freed by its own operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace RecordingCore {

namespace {

constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;

JSONObject enabled(bool on) {
    JSONObject params;
    params.set("enabled", JSONValue(on));
    return params;
}

} // namespace

std::string CDPInputEngine::newWindowMessage(const std::string& to) {
    return "The page opened a new window" + place(to) +
           ", not a tab of the recorded window. A take films one window and the new one is another, so input stops "
           "here; the footage so far is kept. Stop the take (it can be imported). To show the new window, record it in "
           "a take of its own.";
}

std::string CDPInputEngine::notShownMessage(const std::string& to) {
    return "The page opened a new tab" + place(to) +
           ", and the recorded window does not show it: it opened behind the tab the take is on, or in another window. "
           "A take follows a tab only where its window shows it, so input stops here; the footage so far is kept. Stop "
           "the take (it can be imported).";
}

Task<std::optional<double>> CDPInputEngine::windowID(CDPTransport& on) {
    if (!on.isConnected())
        co_return std::nullopt;
    try {
        auto asking = on.command("Browser.getWindowForTarget", {});
        const CDPJSON reply = co_await std::move(asking);
        co_return cdpMember(reply, "windowId").numberValue();
    } catch (const TaskCancelled&) {
        throw;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

Task<std::vector<std::uint8_t>> CDPInputEngine::picture(CDPTransport& of) {
    JSONObject params;
    params.set("format", JSONValue("png"));
    params.set("fromSurface", JSONValue(true));
    params.set("captureBeyondViewport", JSONValue(false));
    auto capturing = of.command("Page.captureScreenshot", std::move(params));
    const CDPJSON reply = co_await std::move(capturing);
    const std::string* data = cdpMember(reply, "data").stringValue();
    if (data && data->size() <= maximumScreenshotBytes)
        if (auto bytes = PlatformKit::base64Decoded(*data); bytes && !bytes->empty())
            co_return std::move(*bytes);
    throw RecordingError::io("Invalid CDP screenshot.");
}

std::vector<CDPEvent> CDPInputEngine::eventsAfter(const std::string& loader, const std::string& frameID,
                                                  const std::vector<CDPEvent>& events) {
    for (std::size_t i = events.size(); i-- > 0;) {
        const CDPJSON& frame = cdpMember(events[i].params, "frame");
        const std::string* id = cdpMember(frame, "id").stringValue();
        const std::string* loaderID = cdpMember(frame, "loaderId").stringValue();
        if (events[i].method == "Page.frameNavigated" && id && *id == frameID && loaderID && *loaderID == loader)
            return std::vector<CDPEvent>(events.begin() + static_cast<std::ptrdiff_t>(i) + 1, events.end());
    }
    return events;
}

void CDPInputEngine::requireNewPage(CDPTransport& transport, std::vector<CDPEvent>& events, const std::string& address) {
    std::vector<CDPEvent> drained = transport.drainEvents();
    for (const auto& event : drained) {
        if (event.method == "Page.javascriptDialogOpening") {
            failure_ = "A JavaScript dialog opened on the other tab (" + shownAddress(address) +
                       "). Resolve it manually; CDP does not auto-dismiss dialogs. " + stopSentence();
            break;
        }
        if (event.method == "Inspector.detached" || event.method == "Inspector.targetCrashed") {
            failure_ = "The other tab (" + shownAddress(address) + ") closed or crashed while the take moved to it. " +
                       stopSentence();
            break;
        }
    }
    events.insert(events.end(), std::make_move_iterator(drained.begin()), std::make_move_iterator(drained.end()));
    if (transport.isConnected() && opened_ && !failure_)
        return;
    throw RecordingError::interrupted(
        failure_ ? *failure_ : "The connection to the other tab ended. No reconnect/retry or native fallback is permitted.");
}

Task<bool> CDPInputEngine::shows(CDPTransport& transport, std::vector<CDPEvent>& events, std::string address,
                                 CDPTransport* ratherThan) {
    if (!confirmShown_)
        co_return true;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0) {
            auto sleeping = sleep_(200);
            co_await std::move(sleeping);
        }
        co_await checkCancellation();
        requireNewPage(transport, events, address);
        auto taking = picture(transport);
        const std::vector<std::uint8_t> newPicture = co_await std::move(taking);
        bool failedAttempt = false;
        try {
            auto confirming = confirmShown_(newPicture);
            co_await std::move(confirming);
        } catch (const TaskCancelled&) {
            throw;
        } catch (const std::exception&) {
            failedAttempt = true;
        }
        if (failedAttempt)
            continue;
        if (ratherThan && ratherThan->isConnected() && pictureDistance_) {
            std::optional<std::vector<std::uint8_t>> oldPicture;
            try {
                auto taking = picture(*ratherThan);
                oldPicture = co_await std::move(taking);
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
                co_return true;
            }
            try {
                auto measuringNew = pictureDistance_(newPicture);
                const double newDistance = co_await std::move(measuringNew);
                auto measuringOld = pictureDistance_(*oldPicture);
                const double oldDistance = co_await std::move(measuringOld);
                // The window still shows the tab the take was on.
                if (oldDistance + 0.01 < newDistance)
                    failedAttempt = true;
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
                failedAttempt = true;
            }
            if (failedAttempt)
                continue;
        }
        co_return true;
    }
    co_return false;
}

Task<CDPPageChange> CDPInputEngine::move(CDPTarget target, std::string from, std::optional<std::string> awaited,
                                         CDPTabChange kind, std::int64_t started) {
    std::optional<double> oldWindow;
    if (kind == CDPTabChange::opened) {
        auto asking = windowID(*transport_);
        oldWindow = co_await std::move(asking);
    }
    std::unique_ptr<CDPTransport> next = tabs_->connect(target);
    std::exception_ptr failed;
    try {
        std::vector<CDPEvent> events;
        const bool expectsAddress = awaited && !awaited->empty() && *awaited != "about:blank";
        std::string address = awaited ? *awaited : target.url;
        auto enabling = next->command("Page.enable", {});
        co_await std::move(enabling);
        if (kind == CDPTabChange::opened && oldWindow) {
            auto asking = windowID(*next);
            const auto newWindow = co_await std::move(asking);
            if (newWindow && *newWindow != *oldWindow) {
                failure_ = newWindowMessage(awaited ? *awaited : target.url);
                throw RecordingError::interrupted(*failure_);
            }
        }
        const std::int64_t limit = std::min<std::int64_t>(pageLoadTimeoutMilliseconds_,
                                                          (INT64_MAX - started) / nanosecondsPerMillisecond);
        const std::int64_t deadline = started + limit * nanosecondsPerMillisecond;

        // Wait until two polls in a row see the same document, complete.
        std::string frameID, loaderID, url;
        CDPJSON values;
        bool loaded = false;
        for (;;) {
            requireNewPage(*next, events, address);
            std::optional<std::string> polledFrame, polledLoader, polledURL;
            std::optional<CDPJSON> polledMetrics;
            try {
                auto tree = next->command("Page.getFrameTree", {});
                const CDPJSON frameTree = co_await std::move(tree);
                const CDPJSON& frame = cdpMember(cdpMember(frameTree, "frameTree"), "frame");
                if (const std::string* id = cdpMember(frame, "id").stringValue())
                    polledFrame = *id;
                if (const std::string* loader = cdpMember(frame, "loaderId").stringValue())
                    polledLoader = *loader;
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
            }
            try {
                auto reading = metrics(next.get());
                polledMetrics = co_await std::move(reading);
                if (const std::string* reported = cdpMember(*polledMetrics, "url").stringValue())
                    polledURL = *reported;
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
            }
            bool ready = false;
            if (polledFrame && polledLoader && polledURL) {
                const std::string* state = cdpMember(*polledMetrics, "ready").stringValue();
                ready = *polledLoader == loaderID && *polledFrame == frameID &&
                        (!expectsAddress || (!polledURL->empty() && *polledURL != "about:blank")) && state &&
                        *state == "complete";
                frameID = *polledFrame;
                loaderID = *polledLoader;
                url = *polledURL;
                values = *polledMetrics;
                address = url;
            }
            if (ready) {
                loaded = true;
                break;
            }
            if (now_() < deadline) {
                auto sleeping = sleep_(25);
                co_await std::move(sleeping);
                continue;
            }
            if (frameID.empty()) {
                failure_ = "The other tab (" + shownAddress(address) + ") gave no page within " +
                           std::to_string(pageLoadTimeoutMilliseconds_ / 1000) + " s. " + stopSentence();
                throw RecordingError::interrupted(*failure_);
            }
            break;
        }

        const auto ratio = cdpMember(values, "devicePixelRatio").numberValue();
        if (ratio != initialDevicePixelRatio_) {
            failure_ = zoomChangedMessage(address, ratio, initialDevicePixelRatio_);
            throw RecordingError::interrupted(*failure_);
        }
        for (int test = 1; !fillsViewport(values); ++test) {
            if (test >= 20)
                throw viewportChanged(address);
            auto sleeping = sleep_(50);
            co_await std::move(sleeping);
            requireNewPage(*next, events, address);
            try {
                auto reading = metrics(next.get());
                values = co_await std::move(reading);
            } catch (const TaskCancelled&) {
                throw;
            } catch (const std::exception&) {
                // The previous reading is tested again.
            }
        }

        if (!suspendedForNativeDialog_) {
            auto enabling = enablePageSettings(*next, false);
            co_await std::move(enabling);
        }
        auto guarding = installLinkGuard(*next);
        co_await std::move(guarding);
        std::optional<CDPBridgeDescriptor> nextBridge = bridge_;
        if (configuration_.appEvents()) {
            for (const auto& name : installedBindings_) {
                if (!next->isConnected())
                    continue;
                JSONObject params;
                params.set("name", JSONValue(name));
                auto adding = sendBestEffort(*next, "Runtime.addBinding", std::move(params));
                co_await std::move(adding);
            }
            auto reading = readBridge(*next);
            nextBridge = co_await std::move(reading);
        }

        bool shown = false;
        if (kind == CDPTabChange::opened) {
            auto asking = shows(*next, events, address, transport_.get());
            shown = co_await std::move(asking);
            if (!shown) {
                failure_ = notShownMessage(address);
                throw RecordingError::interrupted(*failure_);
            }
        } else {
            if (kind == CDPTabChange::left) {
                auto front = next->command("Page.bringToFront", {});
                co_await std::move(front);
            }
            auto asking = shows(*next, events, address, nullptr);
            shown = co_await std::move(asking);
            if (!shown && kind == CDPTabChange::closed) {
                auto front = next->command("Page.bringToFront", {});
                co_await std::move(front);
                auto again = shows(*next, events, address, nullptr);
                shown = co_await std::move(again);
            }
            if (!shown) {
                failure_ = "The recorded window does not show the tab the take came from (" + shownAddress(address) +
                           "), also after it was brought forward. " + stopSentence();
                throw RecordingError::interrupted(*failure_);
            }
        }
        requireNewPage(*next, events, address);

        // Retire the old tab, best effort.
        if (transport_->isConnected() && kind != CDPTabChange::closed) {
            if (dragSetupAttempted_) {
                auto stopping = sendBestEffort(*transport_, "Input.setInterceptDrags", enabled(false));
                co_await std::move(stopping);
            }
            if (focusSetupAttempted_) {
                auto stopping = sendBestEffort(*transport_, "Emulation.setFocusEmulationEnabled", enabled(false));
                co_await std::move(stopping);
            }
            for (const auto& name : installedBindings_) {
                if (!transport_->isConnected())
                    break;
                JSONObject params;
                params.set("name", JSONValue(name));
                auto removing = sendBestEffort(*transport_, "Runtime.removeBinding", std::move(params));
                co_await std::move(removing);
            }
            auto unguarding = removeLinkGuard(*transport_);
            co_await std::move(unguarding);
        } else {
            linkGuardScripts_.erase(transport_.get());
        }

        // Commit: nothing below awaits.
        const std::string leftTarget = targetID_;
        transport_->close();
        transport_ = std::move(next);
        transport_->observeLoading(frameID);
        mainFrameID_ = frameID;
        loaderID_ = loaderID;
        boundURL_ = address;
        pageLoad_.reset();
        mainFrameLoading_ = false;
        newTab_.reset();
        tabGone_ = false;
        lastMetadataCheck_ = 0;
        dragData_.reset();
        dragEntered_ = false;
        focusEmulationAcknowledged_ = configuration_.focusEmulation() && !suspendedForNativeDialog_;
        bridge_ = std::move(nextBridge);
        if (kind == CDPTabChange::opened)
            tabTrail_.push_back(CDPTabPlace{leftTarget, from});
        else if (!tabTrail_.empty())
            tabTrail_.pop_back();
        targetID_ = target.id;
        knownTabs_.insert(target.id);
        ++tabChanges_;
        for (auto& event : transport_->drainEvents())
            events.push_back(std::move(event));
        heldEvents_ = eventsAfter(loaderID, frameID, events);
        const std::int64_t elapsed = now_() - started;
        CDPPageChange change;
        change.from = from;
        change.to = address;
        change.loaded = loaded;
        change.waitedMilliseconds = elapsed > 0 ? elapsed / nanosecondsPerMillisecond : 0;
        if (!loaded)
            change.note = stillLoadingNote("The page was");
        change.tab = kind;
        change.targetID = target.id;
        recordPageChange(change);
        co_return change;
    } catch (...) {
        failed = std::current_exception();
    }
    if (next)
        next->close();
    std::rethrow_exception(failed);
}

} // namespace RecordingCore
