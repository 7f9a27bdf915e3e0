// The event drain: the page's own protocol events, taken in one batch whenever the engine
// is about to act or has just acted, become engine state or a failure that ends page
// input for the take. And the status record built from the engine's fields.
#include "Recorder/RecordingCore/CDP/CDPDragPayload.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

const char* const detachedMessage = "CDP target detached or crashed. Start a new bound session.";

} // namespace

void CDPInputEngine::checkEvents() {
    std::vector<CDPEvent> events = std::move(heldEvents_);
    heldEvents_.clear();
    for (auto& event : transport_->drainEvents())
        events.push_back(std::move(event));

    static const CDPJSON noParameters = CDPJSON(JSONObject());
    for (const auto& event : events) {
        const CDPJSON& params = event.params.isObject() ? event.params : noParameters;
        // An event concerns the main frame when it names the main frame, or names no frame
        // while no main frame is known.
        const auto concernsMainFrame = [&](const CDPJSON& frameID) {
            if (const std::string* id = frameID.stringValue())
                return mainFrameID_ && *id == *mainFrameID_;
            return !mainFrameID_;
        };
        const std::string& method = event.method;
        if (method == "Inspector.detached") {
            if (configuration_.followNewTabs() && tabs_ && !tabTrail_.empty())
                tabGone_ = true;
            else
                failure_ = detachedMessage;
        } else if (method == "Inspector.targetCrashed") {
            failure_ = detachedMessage;
        } else if (method == "Page.javascriptDialogOpening") {
            failure_ = "A JavaScript dialog opened. Resolve it manually; CDP does not auto-dismiss dialogs.";
        } else if (method == "Page.frameNavigated") {
            const CDPJSON& frame = cdpMember(params, "frame");
            const std::string* loader = cdpMember(frame, "loaderId").stringValue();
            if (!frame.isObject() || !concernsMainFrame(cdpMember(frame, "id")) || !loader ||
                (loaderID_ && *loader == *loaderID_))
                continue;
            std::string address;
            if (const std::string* url = cdpMember(frame, "url").stringValue())
                address = *url;
            if (const std::string* fragment = cdpMember(frame, "urlFragment").stringValue())
                address += *fragment;
            if (hasStagedButton()) {
                failure_ = loadedDuringDragMessage(address);
            } else {
                CDPPendingPageLoad load;
                load.from = pageLoad_ ? pageLoad_->from : boundURL_;
                load.to = std::move(address);
                load.loaderID = *loader;
                pageLoad_ = std::move(load);
            }
        } else if (method == "Page.frameStartedLoading") {
            if (concernsMainFrame(cdpMember(params, "frameId")))
                mainFrameLoading_ = true;
        } else if (method == "Page.frameStoppedLoading") {
            if (concernsMainFrame(cdpMember(params, "frameId"))) {
                mainFrameLoading_ = false;
                if (pageLoad_)
                    pageLoad_->finished = true;
            }
        } else if (method == "Page.loadEventFired") {
            if (pageLoad_)
                pageLoad_->finished = true;
        } else if (method == "Page.windowOpen") {
            if (cdpMember(params, "userGesture").boolValue() == std::optional<bool>(true)) {
                const std::string* url = cdpMember(params, "url").stringValue();
                noteNewTab(url ? *url : std::string());
            }
        } else if (method == "Page.frameRequestedNavigation") {
            if (!concernsMainFrame(cdpMember(params, "frameId")))
                continue;
            const std::string* disposition = cdpMember(params, "disposition").stringValue();
            if (disposition && (*disposition == "newTab" || *disposition == "newWindow")) {
                const std::string* url = cdpMember(params, "url").stringValue();
                noteNewTab(url ? *url : std::string());
            }
        } else if (method == "Page.navigatedWithinDocument") {
            const std::string* url = cdpMember(params, "url").stringValue();
            if (!concernsMainFrame(cdpMember(params, "frameId")) || !url)
                continue;
            if (pageLoad_) {
                pageLoad_->to = *url;
            } else if (*url != boundURL_) {
                const std::string old = std::move(boundURL_);
                boundURL_ = *url;
                emit("cdp.url-changed", std::nullopt,
                     "The page changed its address within the same document, from " + shownAddress(old) + " to " +
                         shownAddress(boundURL_) + ". Input continues on the same page.");
            }
        } else if (method == "Input.dragIntercepted") {
            if (configuration_.dragMode() != CDPDragMode::html5 || !hasStagedButton() || dragData_) {
                failure_ = "Unexpected CDP drag interception. No fabricated drag data will be sent.";
                continue;
            }
            const CDPJSON& data = cdpMember(params, "data");
            try {
                CDPDragPayload::validate(data);
                dragData_ = data;
                emit("cdp.drag-intercepted", std::nullopt, "Renderer drag data retained in memory only.");
            } catch (const RecordingError& refusal) {
                failure_ = refusal.description();
            }
        }
    }
    if (failure_)
        throw RecordingError::interrupted(*failure_);
}

CDPSessionStatus CDPInputEngine::status() const {
    CDPSessionStatus status;
    status.targetID = targetID_;
    status.endpoint = configuration_.endpoint();
    if (failure_)
        status.state = "suspended";
    else if (suspendedForNativeDialog_)
        status.state = "native_dialog_suspended";
    else if (opened_ && transport_->isConnected())
        status.state = "ready";
    else
        status.state = "closed";
    status.focusEmulationAcknowledged = focusEmulationAcknowledged_;
    status.setupEffectsPossible = setupEffectsPossible();
    status.dragMode = configuration_.dragMode();
    status.mapping = mapping_;
    status.handoffAttempts = emittedEventCount_;
    status.acknowledgedCommands = acknowledgedCommands_;
    status.heldButton = mouseButton_;
    status.failure = failure_ ? failure_ : cleanupFailure_;
    status.appEvents = appEvents_;
    status.appEventsFailure = appEventsFailure_;
    status.bridge = bridge_;
    if (boundURL_ != configuration_.expectedURL())
        status.url = boundURL_;
    if (pageLoads_ >= 1)
        status.pageLoads = pageLoads_;
    if (configuration_.targetID() != targetID_)
        status.firstTargetID = configuration_.targetID();
    if (tabChanges_ >= 1)
        status.tabChanges = tabChanges_;
    return status;
}

} // namespace RecordingCore
