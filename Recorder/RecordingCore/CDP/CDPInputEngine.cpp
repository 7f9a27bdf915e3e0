#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"

#include "PlatformKit/Text/Base64.h"
#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

const std::string CDPInputEngine::metricsExpression = R"JS((() => {
  const visual = window.visualViewport;
  const scroller = document.scrollingElement || document.documentElement;
  const scrollMaxX = scroller ? Math.max(0, scroller.scrollWidth - scroller.clientWidth) : 0;
  const scrollMaxY = scroller ? Math.max(0, scroller.scrollHeight - scroller.clientHeight) : 0;
  return {
    width: window.innerWidth,
    height: window.innerHeight,
    devicePixelRatio: window.devicePixelRatio,
    scale: visual ? visual.scale : 1,
    offsetX: visual ? visual.offsetLeft : 0,
    offsetY: visual ? visual.offsetTop : 0,
    url: location.href,
    ready: document.readyState,
    scrollX: window.scrollX,
    scrollY: window.scrollY,
    scrollMaxX: scrollMaxX,
    scrollMaxY: scrollMaxY
  };
})())JS";

namespace {

const char* const disconnectedMessage = "CDP disconnected. No reconnect/retry or native fallback is permitted.";
const char* const ownedInputMessage =
    "Owned CDP input may remain; reset the selected page manually before a new session.";

} // namespace

CDPInputEngine::CDPInputEngine(CDPConfiguration configuration, std::unique_ptr<CDPTransport> transport, double windowX,
                               double windowY, TutorialPacing pacing, Validate validate, Record record, Now now,
                               BeforeMutation beforeMutation, Sleep sleep)
    : configuration_(std::move(configuration)), transport_(std::move(transport)), windowX_(windowX), windowY_(windowY),
      validate_(std::move(validate)), record_(std::move(record)), sleep_(std::move(sleep)), now_(std::move(now)),
      beforeMutation_(std::move(beforeMutation)), pacing_(std::move(pacing)) {
    const auto& viewport = configuration_.viewport();
    position_ = {windowX_ + viewport.x + viewport.width / 2, windowY_ + viewport.y + viewport.height / 2};
    boundURL_ = configuration_.expectedURL();
    targetID_ = configuration_.targetID();
}

Task<void> CDPInputEngine::requireReady(bool cleanup) {
    if (suspendedForNativeDialog_)
        throw RecordingError::interrupted(
            "Renderer input is suspended for a native dialog. Explicitly return to CDP before page actions.");
    checkEvents();
    if (!opened_ || !transport_->isConnected() || failure_)
        throw RecordingError::interrupted(failure_ ? *failure_ : disconnectedMessage);
    if (cleanup)
        co_return;
    if (pageLoad_)
        throw CDPPageLoaded(pageLoad_->to);
    if (newTab_)
        throw CDPPageLoaded(newTab_->to, CDPTabChange::opened);
    if (tabGone_)
        throw CDPPageLoaded("", CDPTabChange::closed);
    co_await checkCancellation();
    if (validate_)
        validate_();
}

CursorPoint CDPInputEngine::preflightPoint(const CursorPoint& point) const {
    if (!mapping_)
        throw RecordingError::invalid("CDP is not connected.");
    return mapping_->cssPoint(point);
}

Task<void> CDPInputEngine::prepareAction() {
    auto ready = requireReady(false);
    co_await std::move(ready);
    auto reading = metrics();
    const CDPJSON values = co_await std::move(reading);
    auto again = requireReady(false);
    co_await std::move(again);
    validateMetrics(values);
    lastMetadataCheck_ = now_();
}

Task<CDPJSON> CDPInputEngine::metrics(CDPTransport* on) {
    CDPTransport& transport = on ? *on : *transport_;
    JSONObject params;
    params.set("expression", JSONValue(metricsExpression));
    params.set("returnByValue", JSONValue(true));
    params.set("silent", JSONValue(true));
    params.set("userGesture", JSONValue(false));
    params.set("timeout", JSONValue(2000));
    // Named awaitables throughout: GCC 12 can destroy a temporary of a co_await expression twice.
    auto sent = transport.command("Runtime.evaluate", std::move(params));
    const CDPJSON reply = co_await std::move(sent);
    const CDPJSON& value = cdpMember(cdpMember(reply, "result"), "value");
    if (!cdpMember(reply, "exceptionDetails").isNull() || !value.isObject())
        throw RecordingError::interrupted("CDP viewport inspection failed; no script-input fallback.");
    co_return value;
}

void CDPInputEngine::validateMetrics(const CDPJSON& metrics) const {
    const auto width = cdpMember(metrics, "width").numberValue();
    const auto height = cdpMember(metrics, "height").numberValue();
    const auto scale = cdpMember(metrics, "scale").numberValue();
    const auto offsetX = cdpMember(metrics, "offsetX").numberValue();
    const auto offsetY = cdpMember(metrics, "offsetY").numberValue();
    const std::string* url = cdpMember(metrics, "url").stringValue();
    if (!metrics.isObject() || !width || !height || !scale || !offsetX || !offsetY || !url || *url != boundURL_ ||
        !mapping_)
        throw RecordingError::interrupted("CDP target URL or viewport metadata changed. Rebind the document.");
    if (cdpMember(metrics, "devicePixelRatio").numberValue() != initialDevicePixelRatio_)
        throw RecordingError::interrupted("CDP zoom or display scale changed. Prepare a new take.");
    // A NaN fails every comparison below and so counts as changed.
    if (!(std::fabs(*width - mapping_->cssWidth) < 0.5) || !(std::fabs(*height - mapping_->cssHeight) < 0.5) ||
        !(std::fabs(*scale - 1) < 0.001) || !(std::fabs(*offsetX) < 0.001) || !(std::fabs(*offsetY) < 0.001))
        throw RecordingError::interrupted(
            "CDP viewport/zoom changed or pinch zoom is active. Stop and rebind instead of reusing stale coordinates.");
}

void CDPInputEngine::emit(const std::string& kind, std::optional<std::int64_t> button, std::optional<std::string> details) {
    ++sequence_;
    JournalEvent event(kind, now_());
    event.point = position_;
    event.button = button;
    event.details = std::move(details);
    std::uint64_t modifiers = 0;
    if (modifierMask_ & 1)
        modifiers |= 0x80000;
    if (modifierMask_ & 2)
        modifiers |= 0x40000;
    if (modifierMask_ & 4)
        modifiers |= 0x100000;
    if (modifierMask_ & 8)
        modifiers |= 0x20000;
    event.modifiers = modifiers;
    event.cursorShape = shape_;
    event.shapeSource = "action";
    event.eventOrigin = "virtual";
    event.dispatchSequence = emittedEventCount_;
    event.inputRoute = "cdp";
    record_(event);
}

Task<std::vector<std::uint8_t>> CDPInputEngine::screenshot() {
    auto ready = requireReady(false);
    co_await std::move(ready);
    JSONObject params;
    params.set("format", JSONValue("png"));
    params.set("fromSurface", JSONValue(true));
    params.set("captureBeyondViewport", JSONValue(false));
    auto sent = transport_->command("Page.captureScreenshot", std::move(params));
    const CDPJSON reply = co_await std::move(sent);
    auto again = requireReady(false);
    co_await std::move(again);
    auto bytes = screenshotBytes(reply);
    if (!bytes)
        throw RecordingError::io("Invalid CDP screenshot.");
    co_return std::move(*bytes);
}

std::optional<std::vector<std::uint8_t>> CDPInputEngine::screenshotBytes(const CDPJSON& reply) {
    const std::string* data = cdpMember(reply, "data").stringValue();
    if (!data || data->size() > maximumScreenshotBytes)
        return std::nullopt;
    auto bytes = PlatformKit::base64Decoded(*data);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

void CDPInputEngine::snapshot() { emit("cursor.snapshot"); }

void CDPInputEngine::setShape(std::optional<CursorShape> shape) {
    shapeHint_ = shape;
    shape_ = shape.value_or(CursorShape::arrow);
    emit("cursor.shape");
}

void CDPInputEngine::restoreCheckpointCursor(const CursorPoint& point, CursorShape shape) {
    if (hasOwnedInput())
        throw RecordingError::interrupted("Resolve CDP input before cursor restoration.");
    if (!mapping_)
        throw RecordingError::invalid("CDP is not connected.");
    mapping_->cssPoint(point);
    position_ = point;
    shape_ = shape;
    shapeHint_.reset();
}

void CDPInputEngine::noteCleanupAfterFailure() {
    if (hasOwnedInput())
        cleanupFailure_ = ownedInputMessage;
    else
        cleanupFailure_.reset();
}

Task<CDPJSON> CDPInputEngine::dispatchInput(std::string method, JSONObject params, std::string kind,
                                            std::optional<std::int64_t> button, bool cleanup,
                                            std::function<void()> onHandoff, std::function<void()> onSent,
                                            std::function<void()> onAcknowledged,
                                            std::optional<std::int64_t> timeoutMilliseconds) {
    auto ready = requireReady(cleanup);
    co_await std::move(ready);
    if (beforeMutation_)
        beforeMutation_();
    if (!cleanup && willDispatch_)
        willDispatch_(kind);
    if (onHandoff)
        onHandoff();
    ++emittedEventCount_;
    emit("input.handoff-attempted");
    if (onSent)
        onSent();
    CDPJSON reply;
    std::exception_ptr sendFailure;
    try {
        if (timeoutMilliseconds) {
            // Timed input is a task of its own: cancelling the caller does not cancel a
            // command in flight, and the caller waits for its outcome either way.
            const auto sending = [](CDPTransport& transport, std::string method, JSONObject params,
                                    std::int64_t timeout) -> Task<CDPJSON> {
                auto sent = transport.command(std::move(method), std::move(params), timeout);
                co_return co_await std::move(sent);
            };
            auto spawned = asio::co_spawn(co_await asio::this_coro::executor,
                                          sending(*transport_, method, std::move(params), *timeoutMilliseconds),
                                          asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
            reply = co_await std::move(spawned);
        } else {
            auto sent = transport_->command(method, std::move(params));
            reply = co_await std::move(sent);
        }
    } catch (const std::exception& error) {
        failure_ = "CDP outcome needs inspection: " + std::string(error.what());
        sendFailure = std::current_exception();
    }
    if (sendFailure) {
        noteCleanupAfterFailure();
        std::rethrow_exception(sendFailure);
    }
    ++acknowledgedCommands_;
    if (onAcknowledged)
        onAcknowledged();
    emit(kind, button);
    try {
        checkEvents();
    } catch (...) {
        noteCleanupAfterFailure();
        throw;
    }
    co_return reply;
}

Task<bool> CDPInputEngine::enablePageSettings(CDPTransport& on, bool checkingCancellation) {
    bool focused = false;
    if (configuration_.focusEmulation()) {
        if (checkingCancellation)
            co_await checkCancellation();
        if (beforeMutation_)
            beforeMutation_();
        focusSetupAttempted_ = true;
        JSONObject params;
        params.set("enabled", JSONValue(true));
        auto emulating = on.command("Emulation.setFocusEmulationEnabled", std::move(params));
        co_await std::move(emulating);
        focused = true;
    }
    if (configuration_.dragMode() == CDPDragMode::html5) {
        if (checkingCancellation)
            co_await checkCancellation();
        if (beforeMutation_)
            beforeMutation_();
        dragSetupAttempted_ = true;
        JSONObject params;
        params.set("enabled", JSONValue(true));
        auto intercepting = on.command("Input.setInterceptDrags", std::move(params));
        co_await std::move(intercepting);
    }
    co_return focused;
}

Task<CDPBridgeDescriptor> CDPInputEngine::readBridge(CDPTransport& on) {
    std::string problem;
    try {
        auto describing = CDPBridgeProbe::describe(on);
        co_return co_await std::move(describing);
    } catch (const TaskCancelled&) {
        throw;
    } catch (const std::exception& error) {
        if (!on.isConnected())
            throw;
        problem = error.what();
    }
    co_return CDPBridgeDescriptor::absent(false, problem);
}

Task<void> CDPInputEngine::sendBestEffort(CDPTransport& transport, std::string method, JSONObject params) {
    try {
        auto sent = transport.command(std::move(method), std::move(params));
        co_await std::move(sent);
    } catch (const TaskCancelled&) {
        throw;
    } catch (const std::exception&) {
        // Best effort: what the command would undo is reported elsewhere or harmless.
    }
}

std::string CDPInputEngine::place(const std::string& address) {
    return address.empty() ? std::string() : " (" + shownAddress(address) + ")";
}

} // namespace RecordingCore
