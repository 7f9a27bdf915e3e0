// Handing page input over to a native dialog the browser shows for the page, and taking
// it back: the page settings the engine made are disarmed and re-armed on the same page
// connection, page actions are refused meanwhile, and nothing is replayed or restored.
// Also the notices (toasts, alerts, status messages) the page shows, with their places.
#include "PlatformKit/Text/Base64.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>
#include <cmath>

namespace RecordingCore {

namespace {

constexpr std::array<std::uint8_t, 8> pngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

} // namespace

Task<void> CDPInputEngine::requireHandoffConnection() {
    auto cancelled = checkCancellation();
    co_await std::move(cancelled);
    checkEvents();
    if (!opened_ || !transport_->isConnected() || failure_)
        throw RecordingError::interrupted(
            failure_ ? *failure_ : "Original CDP connection is unavailable; no reconnect or page replacement.");
}

Task<void> CDPInputEngine::setPageSetting(std::string method, bool enabled) {
    if (beforeMutation_)
        beforeMutation_();
    JSONObject params;
    params.set("enabled", JSONValue(enabled));
    auto sent = transport_->command(std::move(method), std::move(params));
    co_await std::move(sent);
}

Task<void> CDPInputEngine::recordingFailure(std::string prefix, std::function<Task<void>()> steps) {
    std::optional<std::string> problem;
    std::exception_ptr error;
    try {
        auto running = steps();
        co_await std::move(running);
    } catch (const std::exception& failed) {
        problem = failed.what();
        error = std::current_exception();
    }
    if (error) {
        failure_ = prefix + *problem;
        std::rethrow_exception(error);
    }
}

Task<void> CDPInputEngine::suspendForNativeDialog() {
    if (mouseButton_ || !keys_.empty() || cleanupFailure_ || staged_)
        throw RecordingError::invalid("Resolve CDP held input before native handoff.");
    auto checking = requireHandoffConnection();
    co_await std::move(checking);
    if (suspendedForNativeDialog_)
        throw RecordingError::busy();
    suspendedForNativeDialog_ = true;
    auto disarming = recordingFailure("CDP handoff preparation unconfirmed: ", [this]() -> Task<void> {
        if (dragSetupAttempted_) {
            auto drags = setPageSetting("Input.setInterceptDrags", false);
            co_await std::move(drags);
            dragSetupAttempted_ = false;
        }
        if (focusSetupAttempted_) {
            auto focus = setPageSetting("Emulation.setFocusEmulationEnabled", false);
            co_await std::move(focus);
            focusSetupAttempted_ = false;
            focusEmulationAcknowledged_ = false;
        }
        auto again = requireHandoffConnection();
        co_await std::move(again);
    });
    co_await std::move(disarming);
    emit("session.cdp-native-suspended", std::nullopt,
         "Same page connection retained; renderer input disarmed for explicit native dialog.");
}

Task<void> CDPInputEngine::followLoadBeforeReturn() {
    if (pageLoad_ || mainFrameLoading_) {
        auto following = followPageLoad(0);
        co_await std::move(following);
    }
}

Task<std::vector<std::uint8_t>> CDPInputEngine::nativeReturnScreenshot() {
    if (!suspendedForNativeDialog_ || mouseButton_ || !keys_.empty() || cleanupFailure_)
        throw RecordingError::invalid("CDP must be suspended with no held input before return pairing.");
    auto checking = requireHandoffConnection();
    co_await std::move(checking);
    auto following = followLoadBeforeReturn();
    co_await std::move(following);
    auto reading = metrics();
    const CDPJSON values = co_await std::move(reading);
    validateMetrics(values);
    JSONObject params;
    params.set("format", JSONValue("png"));
    params.set("fromSurface", JSONValue(true));
    params.set("captureBeyondViewport", JSONValue(false));
    auto capturing = transport_->command("Page.captureScreenshot", std::move(params));
    const CDPJSON reply = co_await std::move(capturing);
    auto again = requireHandoffConnection();
    co_await std::move(again);
    auto bytes = screenshotBytes(reply);
    if (!bytes || bytes->size() < pngSignature.size() ||
        !std::equal(pngSignature.begin(), pngSignature.end(), bytes->begin()))
        throw RecordingError::io("CDP return pairing did not produce a bounded PNG.");
    co_return std::move(*bytes);
}

Task<void> CDPInputEngine::resumeAfterNativeDialog() {
    if (!suspendedForNativeDialog_ || mouseButton_ || !keys_.empty() || cleanupFailure_)
        throw RecordingError::invalid("No clean suspended CDP page to resume.");
    auto checking = requireHandoffConnection();
    co_await std::move(checking);
    auto rearming = recordingFailure("CDP return remains blocked: ", [this]() -> Task<void> {
        auto following = followLoadBeforeReturn();
        co_await std::move(following);
        auto reading = metrics();
        const CDPJSON values = co_await std::move(reading);
        auto connected = requireHandoffConnection();
        co_await std::move(connected);
        validateMetrics(values);
        if (configuration_.focusEmulation()) {
            focusSetupAttempted_ = true;
            auto focus = setPageSetting("Emulation.setFocusEmulationEnabled", true);
            co_await std::move(focus);
            focusEmulationAcknowledged_ = true;
        }
        if (configuration_.dragMode() == CDPDragMode::html5) {
            dragSetupAttempted_ = true;
            auto drags = setPageSetting("Input.setInterceptDrags", true);
            co_await std::move(drags);
        }
        auto again = requireHandoffConnection();
        co_await std::move(again);
    });
    co_await std::move(rearming);
    // The next action reads the page's viewport again.
    lastMetadataCheck_ = 0;
    suspendedForNativeDialog_ = false;
    emit("session.cdp-native-resumed", std::nullopt,
         "Original page connection restored; no physical cursor restoration or input replay.");
}

Task<std::optional<std::vector<PageNotice>>> CDPInputEngine::pageNotices() {
    if (!opened_ || failure_ || suspendedForNativeDialog_ || !transport_->isConnected() || !mapping_)
        co_return std::nullopt;
    CDPJSON reply;
    try {
        auto asking = transport_->command("Runtime.evaluate", pageRead(std::string(PageNotices::expression), 120));
        reply = co_await std::move(asking);
    } catch (const RecordingError&) {
        co_return std::nullopt;
    }
    const auto value = pageValue(reply);
    if (!value)
        co_return std::nullopt;
    const auto parsed = PageNotices::parse(*value);
    if (!parsed || !mapping_)
        co_return std::nullopt;
    std::vector<PageNotice> notices;
    for (const auto& [text, css] : *parsed) {
        if (!std::isfinite(css.x) || !std::isfinite(css.y) || !std::isfinite(css.width) ||
            !std::isfinite(css.height) || css.width < 0 || css.height < 0)
            continue;
        notices.push_back({text, mapping_->globalRect(css)});
    }
    co_return notices;
}

} // namespace RecordingCore
