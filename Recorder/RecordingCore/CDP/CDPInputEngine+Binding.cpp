// Binding the page before any action (the exact document, its viewport, the page-side
// settings the take asks for, the app-event bindings, the bridge and the page guard), and
// releasing it with every page setting undone.
#include "Recorder/RecordingCore/CDP/CDPAppEvent.h"
#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

namespace {

const char* const documentChangedMessage = "The selected CDP document changed since discovery. No input was sent.";

} // namespace

Task<void> CDPInputEngine::open() {
    if (opened_ || failure_)
        throw RecordingError::busy();
    std::exception_ptr failed;
    try {
        auto enabling = transport_->command("Page.enable", {});
        co_await std::move(enabling);

        auto tree = transport_->command("Page.getFrameTree", {});
        const CDPJSON frameTree = co_await std::move(tree);
        const CDPJSON& frame = cdpMember(cdpMember(frameTree, "frameTree"), "frame");
        const std::string* url = cdpMember(frame, "url").stringValue();
        const std::string* fragment = cdpMember(frame, "urlFragment").stringValue();
        const std::string* frameID = cdpMember(frame, "id").stringValue();
        const std::string* loader = cdpMember(frame, "loaderId").stringValue();
        if (!url || !frameID || !loader || *url + (fragment ? *fragment : "") != configuration_.expectedURL())
            throw RecordingError::invalid(documentChangedMessage);
        mainFrameID_ = *frameID;
        loaderID_ = *loader;
        transport_->observeLoading(*frameID);

        auto reading = metrics();
        const CDPJSON values = co_await std::move(reading);
        const auto cssWidth = cdpMember(values, "width").numberValue();
        const auto cssHeight = cdpMember(values, "height").numberValue();
        if (!cssWidth || !cssHeight)
            throw RecordingError::invalid("CDP did not return viewport metrics.");
        initialDevicePixelRatio_ = cdpMember(values, "devicePixelRatio").numberValue();

        const auto& viewport = configuration_.viewport();
        const auto cssSizeFits = [](double size) { return std::isfinite(size) && size >= 16 && size <= 32768; };
        const double scale = viewport.width / *cssWidth;
        if (!std::isfinite(windowX_) || !std::isfinite(windowY_) || !viewport.isValid() || !cssSizeFits(*cssWidth) ||
            !cssSizeFits(*cssHeight) || !(scale >= 0.25 && scale <= 4) ||
            !(std::fabs(scale - viewport.height / *cssHeight) <= 0.02))
            throw RecordingError::invalid("CDP viewport dimensions do not match the supplied page rectangle. Verify "
                                          "toolbar offsets and browser zoom.");
        mapping_ = CDPViewportMapping{
            {windowX_ + viewport.x, windowY_ + viewport.y, viewport.width, viewport.height}, *cssWidth, *cssHeight};
        validateMetrics(values);

        auto settingUp = enablePageSettings(*transport_, true);
        if (co_await std::move(settingUp))
            focusEmulationAcknowledged_ = true;

        co_await checkCancellation();
        if (configuration_.appEvents()) {
            for (const auto name : CDPBindingCall::bindingNames) {
                std::optional<std::string> problem;
                try {
                    JSONObject params;
                    params.set("name", JSONValue(std::string(name)));
                    auto adding = transport_->command("Runtime.addBinding", std::move(params));
                    co_await std::move(adding);
                } catch (const TaskCancelled&) {
                    throw;
                } catch (const std::exception& error) {
                    if (!transport_->isConnected())
                        throw;
                    problem = error.what();
                }
                if (problem) {
                    if (installedBindings_.empty()) {
                        appEvents_ = CDPAppEventsState::unavailable;
                        appEventsFailure_ = "App events unavailable: " + *problem;
                    } else {
                        appEventsFailure_ = "Legacy app-event binding unavailable: " + *problem;
                    }
                    emit("session.cdp-app-events-unavailable", std::nullopt, appEventsFailure_);
                    break;
                }
                installedBindings_.emplace_back(name);
                if (installedBindings_.size() == 1)
                    appEvents_ = CDPAppEventsState::installed;
            }
            auto reading = readBridge(*transport_);
            bridge_ = co_await std::move(reading);
            co_await checkCancellation();
        }

        auto guarding = installLinkGuard(*transport_);
        co_await std::move(guarding);
        opened_ = true;
        checkEvents();
        if (pageLoad_)
            throw RecordingError::invalid(documentChangedMessage);
        mainFrameLoading_ = false;
        auto noting = noteOpenTabs();
        co_await std::move(noting);
        emit("cdp.connected", std::nullopt,
             "Exact page bound; renderer focus emulation is not native activation or application-effect verification.");
        co_return;
    } catch (const std::exception& error) {
        failure_ = error.what();
        failed = std::current_exception();
    }
    auto closing = close();
    co_await std::move(closing);
    std::rethrow_exception(failed);
}

Task<std::optional<std::string>> CDPInputEngine::close() {
    auto releasing = releaseOwnedInputs();
    std::optional<std::string> cleanup = co_await std::move(releasing);
    if (transport_->isConnected()) {
        bool focusStep = true;
        if (dragSetupAttempted_ && !hasStagedButton()) {
            std::optional<std::string> problem;
            try {
                JSONObject params;
                params.set("enabled", JSONValue(false));
                auto stopping = transport_->command("Input.setInterceptDrags", std::move(params));
                co_await std::move(stopping);
                dragSetupAttempted_ = false;
            } catch (const std::exception& error) {
                problem = error.what();
            }
            if (problem) {
                if (!cleanup)
                    cleanup = "CDP emulation cleanup unconfirmed: " + *problem;
                focusStep = false;
            }
        }
        if (focusStep && focusSetupAttempted_) {
            std::optional<std::string> problem;
            try {
                JSONObject params;
                params.set("enabled", JSONValue(false));
                auto stopping = transport_->command("Emulation.setFocusEmulationEnabled", std::move(params));
                co_await std::move(stopping);
                focusEmulationAcknowledged_ = false;
                focusSetupAttempted_ = false;
            } catch (const std::exception& error) {
                problem = error.what();
            }
            if (problem && !cleanup)
                cleanup = "CDP emulation cleanup unconfirmed: " + *problem;
        }
    } else if (setupEffectsPossible() && !cleanup) {
        cleanup = "CDP disconnected before emulation cleanup could be confirmed.";
    }
    if (hasStagedButton() && !cleanup)
        cleanup = "CDP drag remains unresolved; no automatic drop was sent.";
    auto unguarding = removeLinkGuard(*transport_);
    co_await std::move(unguarding);
    if (transport_->isConnected()) {
        for (const auto& name : installedBindings_) {
            try {
                JSONObject params;
                params.set("name", JSONValue(name));
                auto removing = transport_->command("Runtime.removeBinding", std::move(params));
                co_await std::move(removing);
            } catch (const std::exception&) {
            }
        }
    }
    installedBindings_.clear();
    transport_->close();
    opened_ = false;
    suspendedForNativeDialog_ = false;
    co_return cleanup ? cleanup : failure_;
}

} // namespace RecordingCore
