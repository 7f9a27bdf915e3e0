// Timed input, single key and drag events, and the paced wait that keeps watching the
// page: every input leaves through the dispatch sequence, and every wait checks the
// page's readiness at least every 50 ms and its viewport at least every 250 ms.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

namespace {

constexpr std::int64_t metadataInterval = 250'000'000;
constexpr std::int64_t dwellSlice = 50;

std::string journalKindOfDrag(const std::string& type) {
    if (type == "drop")
        return "cdp.drop";
    if (type == "dragCancel")
        return "session.drag-cancel-requested";
    return "pointer.move";
}

} // namespace

Task<CDPJSON> CDPInputEngine::sendInput(std::string method, JSONObject params, std::string kind,
                                        std::optional<std::int64_t> button, bool cleanup,
                                        std::int64_t lastingMilliseconds, std::function<void()> onHandoff,
                                        std::function<void()> onSent, std::function<void()> onAcknowledged) {
    const std::int64_t limit = std::clamp<std::int64_t>(lastingMilliseconds, 0, 3'600'000) + 5000;
    auto sending = dispatchInput(std::move(method), std::move(params), std::move(kind), button, cleanup,
                                 std::move(onHandoff), std::move(onSent), std::move(onAcknowledged), limit);
    co_return co_await std::move(sending);
}

Task<void> CDPInputEngine::key(CDPKey key, bool down, std::vector<std::string> commands,
                               std::optional<std::int64_t> overrideMask, bool cleanup) {
    if (down && !cleanup) {
        auto checking = checkKeyboard(false, std::nullopt);
        co_await std::move(checking);
    }
    auto sending = keyEvent(std::move(key), down, std::move(commands), overrideMask, cleanup);
    co_await std::move(sending);
}

Task<void> CDPInputEngine::dragEvent(std::string type, CursorPoint point, bool cleanup) {
    if (!mapping_ || !dragData_)
        throw RecordingError::invalid("No intercepted renderer drag data.");
    const CursorPoint css = mapping_->cssPoint(point);
    position_ = point;
    JSONObject params;
    params.set("type", JSONValue(type));
    params.set("x", JSONValue(css.x));
    params.set("y", JSONValue(css.y));
    params.set("data", *dragData_);
    params.set("modifiers", JSONValue(modifierMask_));
    auto sending = dispatchInput("Input.dispatchDragEvent", std::move(params), journalKindOfDrag(type), std::nullopt,
                                 cleanup, {}, {}, {});
    co_await std::move(sending);
}

Task<void> CDPInputEngine::pressModifiers(std::vector<CDPKey> keys) {
    for (auto& modifier : keys) {
        auto pressing = key(std::move(modifier), true, {}, std::nullopt, false);
        co_await std::move(pressing);
    }
}

Task<void> CDPInputEngine::checkMetadata() {
    auto ready = requireReady(false);
    co_await std::move(ready);
    if (lastMetadataCheck_ != 0 && now_() - lastMetadataCheck_ < metadataInterval)
        co_return;
    auto again = requireReady(false);
    co_await std::move(again);
    auto reading = metrics();
    const CDPJSON values = co_await std::move(reading);
    auto after = requireReady(false);
    co_await std::move(after);
    validateMetrics(values);
    lastMetadataCheck_ = now_();
}

Task<void> CDPInputEngine::dwell(std::int64_t milliseconds) {
    std::int64_t remaining = milliseconds;
    for (;;) {
        auto checking = checkMetadata();
        co_await std::move(checking);
        if (remaining <= 0)
            co_return;
        const std::int64_t slice = std::min(remaining, dwellSlice);
        auto sleeping = sleep_(slice);
        co_await std::move(sleeping);
        remaining -= slice;
        if (remaining < 1)
            co_return;
    }
}

JSONObject CDPInputEngine::pageRead(std::string expression, std::int64_t timeoutMilliseconds, bool userGesture,
                                   bool byValue) {
    JSONObject params;
    params.set("expression", JSONValue(std::move(expression)));
    params.set("returnByValue", JSONValue(byValue));
    params.set("silent", JSONValue(true));
    params.set("userGesture", JSONValue(userGesture));
    params.set("timeout", JSONValue(timeoutMilliseconds));
    params.set("awaitPromise", JSONValue(false));
    return params;
}

Task<void> CDPInputEngine::admit(CDPReadAdmission admission) {
    if (admission == CDPReadAdmission::readOnly) {
        auto gate = requireReadOnlyConnection();
        co_await std::move(gate);
    } else {
        auto gate = requireReady(false);
        co_await std::move(gate);
    }
}

Task<CDPJSON> CDPInputEngine::evaluateInPage(std::string expression, std::int64_t timeoutMilliseconds,
                                             bool userGesture) {
    auto ready = requireReady(false);
    co_await std::move(ready);
    auto sent = transport_->command("Runtime.evaluate", pageRead(std::move(expression), timeoutMilliseconds, userGesture));
    const CDPJSON reply = co_await std::move(sent);
    auto again = requireReady(false);
    co_await std::move(again);
    co_return reply;
}

std::optional<CDPJSON> CDPInputEngine::pageValue(const CDPJSON& reply) {
    if (!cdpMember(reply, "exceptionDetails").isNull())
        return std::nullopt;
    return cdpMember(cdpMember(reply, "result"), "value");
}

} // namespace RecordingCore
