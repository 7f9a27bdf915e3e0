// Scrolling the page under the pointer: one scroll gesture that the browser performs
// itself, or a run of real wheel events posted by the window-wheel driver, which the
// engine checks, brackets with readiness checks and journals.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

namespace {

bool knownDirection(const std::string& direction) {
    return direction == "up" || direction == "down" || direction == "left" || direction == "right";
}

ScrollDistance ticksOf(std::int64_t ticks) { return {ScrollDistance::Kind::ticks, ticks}; }

} // namespace

Task<std::pair<ScrollMotion, CursorPoint>> CDPInputEngine::checkScroll(std::string direction, ScrollDistance distance,
                                                                      std::optional<std::int64_t> durationMilliseconds) {
    if (hasOwnedInput() || !knownDirection(direction) || !distance.valid())
        throw RecordingError::invalid("CDP scroll needs 1–50 ticks or 1–2000 points, a direction and no held input.");
    if (!mapping_)
        throw RecordingError::invalid("CDP has no viewport binding.");
    ScrollMotion motion = distance.motion(pacing_.speed(), durationMilliseconds);
    auto ready = requireReady(false);
    co_await std::move(ready);
    auto reading = metrics();
    const CDPJSON values = co_await std::move(reading);
    auto again = requireReady(false);
    co_await std::move(again);
    validateMetrics(values);
    lastMetadataCheck_ = now_();
    const CursorPoint css = mapping_->cssPoint(position_);
    co_return std::make_pair(std::move(motion), css);
}

Task<void> CDPInputEngine::scroll(std::string direction, std::int64_t ticks,
                                  std::optional<std::int64_t> durationMilliseconds) {
    auto scrolling = scroll(std::move(direction), ticksOf(ticks), durationMilliseconds);
    co_await std::move(scrolling);
}

Task<void> CDPInputEngine::scroll(std::string direction, ScrollDistance distance,
                                  std::optional<std::int64_t> durationMilliseconds) {
    auto checking = checkScroll(direction, distance, durationMilliseconds);
    const auto [motion, css] = co_await std::move(checking);
    const std::int64_t duration = std::max<std::int64_t>(motion.durationMilliseconds(), 1);
    // Points to CSS pixels by the horizontal ratio, for both axes.
    const double pixels = motion.distance() * mapping_->cssWidth / mapping_->globalViewport.width;
    JSONObject params;
    params.set("x", JSONValue(css.x));
    params.set("y", JSONValue(css.y));
    params.set("speed", JSONValue(std::max<std::int64_t>(1, roundedClampedInt64(motion.distance() * 1000 / duration))));
    params.set("gestureSourceType", JSONValue("mouse"));
    params.set("preventFling", JSONValue(true));
    if (direction == "up" || direction == "down")
        params.set("yDistance", JSONValue(direction == "down" ? -pixels : pixels));
    else
        params.set("xDistance", JSONValue(direction == "right" ? -pixels : pixels));
    const auto onSent = [this] {
        emit("pointer.scroll", std::nullopt,
             "Chrome scrolls the page itself until the next pointer.scroll (one synthesized gesture).");
    };
    auto sending = sendInput("Input.synthesizeScrollGesture", std::move(params), "pointer.scroll", std::nullopt, false,
                             motion.durationMilliseconds(), {}, onSent, {});
    co_await std::move(sending);
}

Task<ScrollMotion> CDPInputEngine::beginWheelScroll(std::string direction, std::int64_t ticks,
                                                    std::optional<std::int64_t> durationMilliseconds) {
    auto beginning = beginWheelScroll(std::move(direction), ticksOf(ticks), durationMilliseconds);
    co_return co_await std::move(beginning);
}

Task<ScrollMotion> CDPInputEngine::beginWheelScroll(std::string direction, ScrollDistance distance,
                                                    std::optional<std::int64_t> durationMilliseconds) {
    auto checking = checkScroll(std::move(direction), distance, durationMilliseconds);
    auto checked = co_await std::move(checking);
    if (beforeMutation_)
        beforeMutation_();
    wheelEvents_ = 0;
    co_return std::move(checked.first);
}

Task<void> CDPInputEngine::wheelEvent(bool closing, WheelPost post) {
    // The closing event of a run still goes out after the run itself moved the page.
    auto ready = requireReady(closing && pageMoved());
    co_await std::move(ready);
    if (willDispatch_)
        willDispatch_("pointer.scroll");
    post([this] {
        ++emittedEventCount_;
        emit("input.handoff-attempted");
    });
    const bool first = wheelEvents_ == 0;
    ++wheelEvents_;
    if (first)
        emit("pointer.scroll", std::nullopt,
             "Wheel events to the page's window, one per display refresh, until the last pointer.scroll (decision "
             "0172).");
    else
        emit("pointer.scroll");
}

void CDPInputEngine::endWheelScroll() { checkEvents(); }

} // namespace RecordingCore
